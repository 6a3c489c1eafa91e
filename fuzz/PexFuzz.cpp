// Fuzzes the emitter-configuration plug-in: reading settings from any
// element tree, then running both plug-in operations on particles with
// exactly the registers the plug-in claims, so a register index past them
// shows up under the sanitizers.
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/KAMOXmlParser.h"
#include "particles/KAMOParticlePexPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (KAMOXmlParser::NestingBound(text.c_str()) > KAMOXmlParser::MAX_DEPTH) return 0;
  std::string padded = text.c_str();
  padded.append(8, '\0');
  TiXmlDocument document;
  document.Parse(padded.c_str());
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) return 0;
  KAMOParticlePexPlugin plugin;
  if (!plugin.Parse("fuzz.pex", root, nullptr)) return 0;
  bool emissionFits = !plugin.IsConfigured() ||
                      (plugin.GetEmissionCount() >= 1 && plugin.GetEmissionCount() <= plugin.GetMaxParticles());
  if (plugin.GetSize() < 0 || !emissionFits) {
    std::fprintf(stderr, "size %d, emission %u of %u\n", plugin.GetSize(), plugin.GetEmissionCount(),
                 plugin.GetMaxParticles());
    std::abort();
  }
  std::vector<float> registers(KAMOParticlePlugin::kPluginRegisterBase + plugin.GetSize(), 0.0f);
  float* q = registers.data();
  float* p = q + KAMOParticlePlugin::kPluginRegisterBase;
  q[0] = 3.0f;
  q[2] = 1.0f;
  plugin.OnInit(q, p);
  BASOParticleSprite sprite;
  plugin.OnRender(q, p, sprite, 0.0f, 0.5f, 1.0f);
  plugin.OnRender(q, p, sprite, 0.5f, 1.0f, 1.0f);
  return 0;
}
