#pragma once

#include <map>
#include <string>
#include <vector>

#include "text/KAMOTextStyle.h"
#include "text/KAMOTextStyleParser.h"

class KAMOTextLayout;

// The styles of one text holder: named styles (the empty name is the
// default) and the anonymous styles its markup made for colour tags, each
// with the snapshot of its state the holder last laid out with. Every style
// is a member of the owner, and the owner depends on it through a node link,
// so a style marked dirty schedules the owner.
class KAMOTextStyleSet : public KAMOTextStyleSource {
 public:
  explicit KAMOTextStyleSet(KAMONode& owner) : owner_(owner) {}
  ~KAMOTextStyleSet() override { Clear(); }
  KAMOTextStyleSet(const KAMOTextStyleSet&) = delete;
  KAMOTextStyleSet& operator=(const KAMOTextStyleSet&) = delete;

  KAMOTextStyle* GetStyle(const std::string& name) override;
  KAMOTextStyle* AddAnonymousStyle(const KAMOTextStyle& like) override;
  // The style under the name; none removes the name.
  void SetStyle(const std::string& name, KAMOTextStyle* style);
  // The named style alone, without falling back to the default.
  KAMOTextStyle* FindStyle(const std::string& name) const;
  void ReleaseAnonymousStyles();
  void Clear();
  size_t GetAnonymousCount() const { return anonymous_.size(); }

  // True when a style's font or size changed since its snapshot; the
  // snapshots of those styles take their whole current state.
  bool CheckStylesChanged();
  // Requests every character of every span from the span's style, then
  // renders the batch of each style's font.
  void RequestGlyphs(const KAMOTextLayout& layout);

 private:
  struct Ref {
    KAMOTextStyle* style;
    KAMOTextStyleState snapshot;
  };

  void Adopt(KAMOTextStyle& style);
  void Drop(KAMOTextStyle& style);
  template <typename Visit>
  void ForEachRef(Visit visit);

  KAMONode& owner_;
  std::map<std::string, Ref> named_;
  std::vector<Ref> anonymous_;
};
