#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchContext.h"
#include "gfx/KAMOGfxDevice.h"
#include "text/KAMOFont.h"
#include "text/KAMOFreeTypeFontReader.h"
#include "text/KAMOGlyphCache.h"
#include "text/KAMOGlyphDrawer.h"
#include "text/KAMOTextBox.h"
#include "text/KAMOTextStyle.h"

namespace {

constexpr int kParagraphs = 20;
constexpr float kSize = 16.0f;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// About 200 characters of prose with a colour tag, different per paragraph.
std::string paragraph(int i) {
  return "Paragraph " + std::to_string(i) +
         ": the mist over the valley lifts slowly, and the <c:f80>lantern</> by the old mill shows the "
         "path to the bridge, where a crow watches every traveller who hopes to cross before night falls.";
}

// The peer: the glyphs of the laid-out pages drawn straight through the glyph
// drawer, in the same colours, with no parsing or layout.
double drawnGlyphsSeconds(KAMOGfxDevice& device, const std::vector<KAMOTextBox*>& boxes) {
  auto start = std::chrono::steady_clock::now();
  for (KAMOTextBox* box : boxes) {
    KAMOGlyphDrawer drawer(device);
    drawer.Begin();
    const KAMOTextLayout& layout = box->GetLayout();
    for (uint32_t i = 0; i < layout.mSprites.Top(); ++i) {
      const KAMOTextSprite& sprite = layout.mSprites[i];
      device.SetPenColor(sprite.mColor);
      drawer.DrawGlyph(*sprite.mStyle->GetFont(), *sprite.mGlyph, sprite.mX, sprite.mY, sprite.mScale);
    }
    drawer.End();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every frame, 20 text boxes of ~200 characters each take a new string, are
// parsed, laid out and drawn; the GL calls go to the recording back end.
// Reported as milliseconds per frame and as a ratio to drawing the same
// glyphs without layout, measured alongside.
void BM_TextBoxLayoutAndDraw(benchmark::State& state) {
  BenchRecordingDevice recording;
  KAMOGfxDevice* device = &recording.Device();

  auto* font = new KAMOFont();
  font->RetainObject();
  font->SetReader(new KAMOFreeTypeFontReader());
  font->SetCache(new KAMOGlyphCache());
  font->Load(kFontPath);
  auto* style = new KAMOTextStyle();
  style->RetainObject();
  style->SetFont(font);
  style->SetSize(kSize);
  std::vector<KAMOTextBox*> boxes;
  std::vector<std::string> texts;
  for (int i = 0; i < kParagraphs; ++i) {
    auto* box = new KAMOTextBox();
    box->RetainObject();
    box->SetStyle("", style);
    box->SetRect(0.0f, 0.0f, 320.0f, 240.0f);
    boxes.push_back(box);
    texts.push_back(paragraph(i));
  }

  double boxSeconds = 0;
  double peerSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kParagraphs; ++i) {
      boxes[i]->SetString(texts[i].c_str(), texts[i].size());
      boxes[i]->Layout();
      boxes[i]->Draw(KAMOProp::NO_SUBPRIM_ID);
    }
    device->Flush();
    boxSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peerSeconds += drawnGlyphsSeconds(*device, boxes);
    recording.Recorder().Clear();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = frames > 0 ? boxSeconds * 1000.0 / frames : 0;
  state.counters["x_glyphs_only"] = peerSeconds > 0 ? boxSeconds / peerSeconds : 0;

  for (KAMOTextBox* box : boxes) box->ReleaseObject();
  style->ReleaseObject();
  font->ReleaseObject();
}
BENCHMARK(BM_TextBoxLayoutAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
