#include "text/KAMOTextStyleSet.h"

#include "text/KAMOFont.h"
#include "text/KAMOTextLayout.h"
#include "util/RKUtf8.h"

KAMOTextStyle* KAMOTextStyleSet::FindStyle(const std::string& name) const {
  auto found = named_.find(name);
  return found == named_.end() ? nullptr : found->second.style;
}

KAMOTextStyle* KAMOTextStyleSet::GetStyle(const std::string& name) {
  // An empty name goes straight to the default; an unknown one falls back to it, and the result is
  // null when no default is set.
  KAMOTextStyle* style = name.empty() ? nullptr : FindStyle(name);
  return style ? style : FindStyle("");
}

void KAMOTextStyleSet::Adopt(KAMOTextStyle& style) {
  owner_.SetNodeLink(&style);
  owner_.AcquireMember(&style);
}

void KAMOTextStyleSet::Drop(KAMOTextStyle& style) {
  owner_.ClearNodeLink(&style);
  owner_.ReleaseMember(&style);
}

KAMOTextStyle* KAMOTextStyleSet::AddAnonymousStyle(const KAMOTextStyle& like) {
  auto* style = new KAMOTextStyle;
  style->SetState(like.GetState());
  Adopt(*style);
  // The snapshot is the copied state, so the new style counts as unchanged until its font or size
  // moves.
  anonymous_.push_back({style, style->GetState()});
  return style;
}

void KAMOTextStyleSet::SetStyle(const std::string& name, KAMOTextStyle* style) {
  KAMOTextStyle* old = FindStyle(name);
  if (old == style) return;
  // The new style is adopted before the old one is dropped, and a fresh snapshot is stored, so a
  // replaced entry starts out unchanged.
  if (style) Adopt(*style);
  if (old) Drop(*old);
  if (style) {
    named_[name] = {style, style->GetState()};
  } else {
    named_.erase(name);
  }
}

void KAMOTextStyleSet::ReleaseAnonymousStyles() {
  std::vector<Ref> released;
  // The swap empties anonymous_ before any drop runs, so the list never holds a dropped style.
  released.swap(anonymous_);
  // Newest first: each one's link is then the first its owner finds.
  for (auto ref = released.rbegin(); ref != released.rend(); ++ref) Drop(*ref->style);
}

void KAMOTextStyleSet::Clear() {
  ReleaseAnonymousStyles();
  std::map<std::string, Ref> released;
  released.swap(named_);
  for (auto& entry : released) Drop(*entry.second.style);
}

template <typename Visit>
void KAMOTextStyleSet::ForEachRef(Visit visit) {
  for (Ref& ref : anonymous_) visit(ref);
  for (auto& entry : named_) visit(entry.second);
}

bool KAMOTextStyleSet::CheckStylesChanged() {
  bool changed = false;
  ForEachRef([&changed](Ref& ref) {
    // Only font and size count; a change of scale or colour alone leaves the snapshot as it is.
    if (!ref.style->GetState().NeedsLayout(ref.snapshot)) return;
    ref.snapshot = ref.style->GetState();
    changed = true;
  });
  return changed;
}

void KAMOTextStyleSet::RequestGlyphs(const KAMOTextLayout& layout) {
  const auto* text = reinterpret_cast<const uint8_t*>(layout.mText.c_str());
  const auto length = static_cast<uint32_t>(layout.mText.size());
  for (uint32_t i = 0; i < layout.mSpans.Top(); ++i) {
    const KAMOTextStyleSpan& span = layout.mSpans[i];
    if (!span.mStyle) continue;
    // Both the span's top and the string length bound the walk, so a span beyond the current text
    // reads nothing past its end.
    for (uint32_t index = span.mBase; index < span.mTop && index < length;) {
      span.mStyle->AffirmGlyph(rk_utf8_next_char(text, length, index));
    }
  }
  ForEachRef([](Ref& ref) {
    // A font shared by several styles is processed once per style here.
    if (KAMOFont* font = ref.style->GetFont()) font->ProcessGlyphs();
  });
}
