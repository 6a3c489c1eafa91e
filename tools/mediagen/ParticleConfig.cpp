/*
 * Builds the Lua particle configuration of a manifest entry from its id. PresetFor lowercases the
 * id and takes the first preset in Presets() that has a keyword inside it, or else the keywordless
 * last one. TextureFor then picks the texture. ParticleConfigText writes every field in the fixed
 * order of its key arrays. Each value comes from the preset's overrides through Get, or else from
 * EmitterDefaults or StateDefaults. The id's hash sets the emitter location and a small red/blue
 * tint, so one id and one set of particle textures always give the same text.
 */
#include "tools/mediagen/ParticleConfig.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "tools/mediagen/LuaWriter.h"

namespace mediagen {

namespace {

// Blend factors are indexes of the game's table: 1 GL_ONE, 4
// GL_ONE_MINUS_SRC_ALPHA, 6 GL_SRC_ALPHA. Equation 1 is GL_FUNC_ADD.
constexpr int kOne = 1, kOneMinusSrcAlpha = 4, kSrcAlpha = 6;
// Force types 1 Force, 2 Gravity, 3 Offset; behaviours 1 Attractor, 2 Basin,
// 3 Linear, 4 Radial.
constexpr int kForce = 1, kGravity = 2;
constexpr int kAttractor = 1, kBasin = 2, kLinear = 3, kRadial = 4;

using Values = std::map<std::string, double>;

// A preset overrides the defaults key by key. keywords are matched as substrings of the lowercased
// id, and textures are tried in order against the available particle textures. distance selects a
// "distance" emitter instead of "timed", and each map in states becomes one state table. The
// writer ignores any key it never asks for. "...Var" keys such as startRotationVar are read
// because every ramp value is followed by its Var field.
struct Preset {
  const char* name;
  std::vector<const char*> keywords;
  std::vector<const char*> textures;  // preferred, in order
  bool distance;
  Values emitter;              // over the emitter defaults
  std::vector<Values> states;  // each over the state defaults
};

// Built once, on the first call. A key missing both here and in the preset reads as 0 through Get.
// srcFactor kSrcAlpha with dstFactor kOne blends additively; presets such as smoke replace
// dstFactor with kOneMinusSrcAlpha.
const Values& EmitterDefaults() {
  static const Values kDefaults = {
      {"maxParticles", 40},   {"blendEquation", 1},  {"srcFactor", kSrcAlpha}, {"dstFactor", kOne},
      {"frequencyMin", 0.05}, {"frequencyMax", 0.1}, {"distanceMin", 5},       {"distanceMax", 10},
      {"angleMin", 0},        {"angleMax", 360},     {"emissionMin", 1},       {"emissionMax", 2},
      {"magnitudeMin", 10},   {"magnitudeMax", 30},  {"innerRadius", 0},       {"outerRadius", 20},
  };
  return kDefaults;
}

// Holds no "...Var" keys, so every variation field is 0 unless a preset state sets it. The
// keywordless glow preset writes exactly these values.
const Values& StateDefaults() {
  static const Values kDefaults = {
      {"lifespanMin", 1.5},
      {"lifespanMax", 2.5},
      {"damping", 0.5},
      {"massMin", 1},
      {"massMax", 1},
      {"forceType", kForce},
      {"forceBehaviour", kLinear},
      {"forceRadius", 0},
      {"forceStrength", 0},
      {"gravityX", 0},
      {"gravityY", -10},
      {"spreadX", 0},
      {"spreadY", 0},
      {"velocityX", 0},
      {"velocityY", 0},
      {"startRotation", 0},
      {"endRotation", 0},
      {"startScale", 0.5},
      {"endScale", 1.2},
      {"startGlow", 0},
      {"endGlow", 0},
      {"startRed", 1},
      {"endRed", 1},
      {"startGreen", 1},
      {"endGreen", 1},
      {"startBlue", 1},
      {"endBlue", 1},
      {"startOpacity", 0.8},
      {"endOpacity", 0},
  };
  return kDefaults;
}

// Order decides the match, because PresetFor returns the first preset with a keyword in the id. So
// "candle_smoke" gets smoke rather than fire, and "terrain" gets water through "rain". glow must
// stay last: it has no keywords and is reached only through back(), and its empty emitter and
// single empty state write pure defaults. fire and magic have two states and every other preset
// has one.
const std::vector<Preset>& Presets() {
  static const std::vector<Preset> kPresets = {
      {"trail",
       {"trail"},
       {"spark", "star", "glow", "dot"},
       true,
       {{"maxParticles", 120},
        {"distanceMin", 4},
        {"distanceMax", 8},
        {"magnitudeMin", 5},
        {"magnitudeMax", 15},
        {"outerRadius", 6}},
       {{{"lifespanMin", 0.5},
         {"lifespanMax", 0.9},
         {"gravityY", 0},
         {"startScale", 0.5},
         {"endScale", 0.05},
         {"startOpacity", 1},
         {"startGreen", 0.9},
         {"startBlue", 0.6},
         {"endBlue", 0.3},
         {"startRotationVar", 90}}}},
      {"sparkles",
       {"sparkle", "spark", "twinkle", "glitter"},
       {"spark", "star", "flare", "dot"},
       false,
       {{"maxParticles", 80},
        {"frequencyMin", 0.02},
        {"frequencyMax", 0.05},
        {"emissionMax", 3},
        {"magnitudeMin", 20},
        {"magnitudeMax", 60},
        {"outerRadius", 40}},
       {{{"lifespanMin", 0.6},
         {"lifespanMax", 1.2},
         {"gravityY", 20},
         {"startScale", 0.3},
         {"startScaleVar", 0.2},
         {"endScale", 0.05},
         {"endRotation", 180},
         {"startOpacity", 1},
         {"startBlueVar", 0.2},
         {"endBlue", 0.7}}}},
      {"smoke",
       {"smoke", "steam", "chimney"},
       {"smoke", "cloud", "mist", "dust"},
       false,
       {{"maxParticles", 60},
        {"dstFactor", kOneMinusSrcAlpha},
        {"frequencyMin", 0.1},
        {"frequencyMax", 0.2},
        {"emissionMax", 1},
        {"angleMin", 250},
        {"angleMax", 290},
        {"magnitudeMax", 20},
        {"outerRadius", 10}},
       {{{"lifespanMin", 3},
         {"lifespanMax", 5},
         {"gravityY", -15},
         {"spreadX", 20},
         {"startScale", 0.4},
         {"endScale", 2},
         {"endScaleVar", 0.5},
         {"startOpacity", 0.5},
         {"startRed", 0.6},
         {"startGreen", 0.6},
         {"startBlue", 0.6},
         {"endRed", 0.8},
         {"endGreen", 0.8},
         {"endBlue", 0.8},
         {"endRotation", 90}}}},
      {"fire",
       {"fire", "flame", "candle", "torch", "fireplace"},
       {"flame", "glow", "smoke", "dot"},
       false,
       {{"maxParticles", 100},
        {"frequencyMin", 0.02},
        {"frequencyMax", 0.04},
        {"emissionMin", 2},
        {"emissionMax", 3},
        {"angleMin", 260},
        {"angleMax", 280},
        {"magnitudeMin", 30},
        {"magnitudeMax", 60},
        {"outerRadius", 10}},
       {{{"lifespanMin", 0.6},
         {"lifespanMax", 1},
         {"gravityY", -60},
         {"startScale", 0.8},
         {"endScale", 0.3},
         {"startGreen", 0.6},
         {"endGreen", 0.1},
         {"startBlue", 0.1},
         {"endBlue", 0},
         {"startOpacity", 1},
         {"endOpacity", 0.4},
         {"startGlow", 0.5}},
        {{"lifespanMin", 0.5},
         {"lifespanMax", 1},
         {"gravityY", -30},
         {"startScale", 0.3},
         {"endScale", 0.05},
         {"startGreen", 0.2},
         {"endGreen", 0},
         {"startBlue", 0},
         {"endBlue", 0},
         {"startOpacity", 0.5}}}},
      {"water",
       {"water", "drop", "rain", "splash", "drip", "fountain"},
       {"drop", "dot", "bubble", "glow"},
       false,
       {{"maxParticles", 80},
        {"dstFactor", kOneMinusSrcAlpha},
        {"frequencyMin", 0.03},
        {"frequencyMax", 0.06},
        {"angleMin", 80},
        {"angleMax", 100},
        {"magnitudeMin", 40},
        {"magnitudeMax", 80},
        {"outerRadius", 30}},
       {{{"lifespanMin", 1},
         {"lifespanMax", 1.5},
         {"forceType", kGravity},
         {"gravityY", 200},
         {"startScale", 0.3},
         {"endScale", 0.3},
         {"startRed", 0.5},
         {"startGreen", 0.7},
         {"endRed", 0.6},
         {"endGreen", 0.8},
         {"startOpacity", 0.9},
         {"endOpacity", 0.2}}}},
      {"bubbles",
       {"bubble"},
       {"bubble", "ring", "dot", "glow"},
       false,
       {{"maxParticles", 50},
        {"dstFactor", kOneMinusSrcAlpha},
        {"frequencyMin", 0.2},
        {"frequencyMax", 0.4},
        {"emissionMax", 1},
        {"angleMin", 260},
        {"angleMax", 280},
        {"magnitudeMin", 20},
        {"magnitudeMax", 40},
        {"outerRadius", 30}},
       {{{"lifespanMin", 2},
         {"lifespanMax", 3},
         {"gravityY", -30},
         {"spreadX", 20},
         {"startScale", 0.3},
         {"endScale", 0.6},
         {"startRed", 0.8},
         {"startGreen", 0.9},
         {"startOpacity", 0.8}}}},
      {"explosion",
       {"explosion", "explode", "burst", "blast", "boom"},
       {"flare", "spark", "glow", "flame"},
       false,
       {{"maxParticles", 150},
        {"frequencyMin", 0.5},
        {"frequencyMax", 0.5},
        {"emissionMin", 20},
        {"emissionMax", 30},
        {"magnitudeMin", 100},
        {"magnitudeMax", 200},
        {"outerRadius", 10}},
       {{{"lifespanMin", 0.5},
         {"lifespanMax", 0.8},
         {"damping", 2},
         {"forceBehaviour", kRadial},
         {"forceRadius", 100},
         {"gravityY", 0},
         {"startScale", 1},
         {"endScale", 0.2},
         {"startGreen", 0.8},
         {"endGreen", 0.3},
         {"startBlue", 0.4},
         {"endBlue", 0},
         {"startOpacity", 1},
         {"startGlow", 1}}}},
      {"mist",
       {"mist", "fog", "haze"},
       {"mist", "cloud", "smoke", "glow"},
       false,
       {{"maxParticles", 30},
        {"dstFactor", kOneMinusSrcAlpha},
        {"frequencyMin", 0.3},
        {"frequencyMax", 0.6},
        {"emissionMax", 1},
        {"angleMin", 170},
        {"angleMax", 190},
        {"magnitudeMin", 5},
        {"magnitudeMax", 10},
        {"outerRadius", 200}},
       {{{"lifespanMin", 5},
         {"lifespanMax", 8},
         {"gravityY", 0},
         {"startScale", 2},
         {"endScale", 4},
         {"startOpacity", 0.3},
         {"startRed", 0.85},
         {"startGreen", 0.9},
         {"endRed", 0.9},
         {"endGreen", 0.95}}}},
      {"ring",
       {"ring", "circle", "halo"},
       {"ring", "dot", "spark", "glow"},
       false,
       {{"maxParticles", 60},
        {"frequencyMin", 0.03},
        {"frequencyMax", 0.06},
        {"magnitudeMin", 0},
        {"magnitudeMax", 5},
        {"innerRadius", 60},
        {"outerRadius", 64}},
       {{{"lifespanMin", 1},
         {"lifespanMax", 1.5},
         {"forceBehaviour", kAttractor},
         {"forceRadius", 80},
         {"forceStrength", 20},
         {"gravityY", 0},
         {"startScale", 0.4},
         {"endScale", 0.1},
         {"startOpacity", 1}}}},
      {"magic",
       {"magic", "spell", "charm", "enchant", "potion"},
       {"magic", "star", "glow", "spark"},
       false,
       {{"maxParticles", 70},
        {"frequencyMin", 0.04},
        {"frequencyMax", 0.08},
        {"emissionMax", 2},
        {"magnitudeMin", 15},
        {"magnitudeMax", 40},
        {"outerRadius", 30}},
       {{{"lifespanMin", 1},
         {"lifespanMax", 1.8},
         {"forceBehaviour", kBasin},
         {"forceRadius", 60},
         {"forceStrength", 10},
         {"gravityY", 0},
         {"startRed", 0.7},
         {"startGreen", 0.4},
         {"endRed", 0.4},
         {"endGreen", 0.8},
         {"endRotation", 360},
         {"startOpacity", 1}},
        {{"lifespanMin", 0.5},
         {"lifespanMax", 1},
         {"gravityY", -20},
         {"startScale", 0.3},
         {"endScale", 0},
         {"startRed", 0.9},
         {"startGreen", 0.8},
         {"startOpacity", 0.8}}}},
      {"glow", {}, {"glow", "dot", "spark", "star"}, false, {}, {{}}},
  };
  return kPresets;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127. The returned reference
// points into the static table and stays valid for the life of the program.
const Preset& PresetFor(const std::string& id) {
  std::string lower = id;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const Preset& preset : Presets()) {
    for (const char* keyword : preset.keywords) {
      if (lower.find(keyword) != std::string::npos) return preset;
    }
  }
  return Presets().back();
}

// Uses the built-in texture list when the index holds no particle textures. The first preferred
// name present wins. For example, fire prefers flame, glow, smoke, dot, so a list with only dot
// and glow yields glow. When none of them is present, the id's hash picks one, so the choice stays
// fixed for each id.
std::string TextureFor(const Preset& preset, const std::string& id, const MediaIndex& index) {
  const std::vector<std::string>& textures =
      index.ParticleTextures().empty() ? MediaIndex::DefaultParticleTextures() : index.ParticleTextures();
  for (const char* wanted : preset.textures) {
    if (std::find(textures.begin(), textures.end(), wanted) != textures.end()) return wanted;
  }
  return textures[HashId(id) % textures.size()];
}

// The lookup order is the preset's value, then the default, then 0.0. This is how Var keys absent
// from both maps come out as 0.
double Get(const Values& values, const Values& defaults, const std::string& key) {
  auto it = values.find(key);
  if (it != values.end()) return it->second;
  it = defaults.find(key);
  return it == defaults.end() ? 0.0 : it->second;
}

}  // namespace

// The name is a string literal from the static table, so the pointer stays valid.
const char* ParticlePresetName(const std::string& id) { return PresetFor(id).name; }

// Fields are written in this order: the texture, the four blend settings, the emitter type, the
// location, the remaining emitter values, and then one table per preset state. The hash is
// computed once here, and three different slices of it are used below.
std::string ParticleConfigText(const MediaEntry& entry, const MediaIndex& index) {
  const Preset& preset = PresetFor(entry.id);
  uint64_t hash = HashId(entry.id);
  LuaWriter lua;
  lua.Field("currentParticle", TextureFor(preset, entry.id, index));
  static const char* const kEmitterHead[] = {"maxParticles", "blendEquation", "srcFactor", "dstFactor"};
  for (const char* key : kEmitterHead) lua.Field(key, Get(preset.emitter, EmitterDefaults(), key));
  lua.Field("emitterType", preset.distance ? "distance" : "timed");
  // locX ranges over 100 to 924 and locY over 100 to 668. locY is taken from the hash shifted
  // right by 16.
  lua.Field("locX", 100 + double(hash % 825));
  lua.Field("locY", 100 + double((hash >> 16) % 569));
  static const char* const kEmitterRest[] = {"frequencyMin", "frequencyMax", "distanceMin", "distanceMax",
                                             "angleMin",     "angleMax",     "emissionMin", "emissionMax",
                                             "magnitudeMin", "magnitudeMax", "innerRadius", "outerRadius"};
  for (const char* key : kEmitterRest) lua.Field(key, Get(preset.emitter, EmitterDefaults(), key));
  static const char* const kStateHead[] = {
      "lifespanMin",   "lifespanMax", "damping",  "massMin", "massMax", "forceType", "forceBehaviour", "forceRadius",
      "forceStrength", "gravityX",    "gravityY", "spreadX", "spreadY", "velocityX", "velocityY"};
  static const char* const kRamps[] = {"Rotation", "Scale", "Glow", "Red", "Green", "Blue", "Opacity"};
  // Each Open is matched by a Close before Finish: the per-state Open inside the loop, and this
  // one after the loop.
  lua.Open("states");
  // A slight shift of hue per id keeps two effects of one preset apart.
  double tint = double((hash >> 32) % 21) / 100.0 - 0.1;
  // tint is (hash >> 32) % 21 / 100 - 0.1, so it lies between -0.1 and 0.1; a remainder of 15
  // gives 0.05. Each state writes the head keys first, then the ramps.
  for (const Values& state : preset.states) {
    lua.Open();
    for (const char* key : kStateHead) lua.Field(key, Get(state, StateDefaults(), key));
    for (const char* ramp : kRamps) {
      // For each ramp the order is start, startVar, end, endVar. For the sparkles Scale ramp that
      // gives 0.3, 0.2, 0.05, 0.
      for (const char* end : {"start", "end"}) {
        std::string key = std::string(end) + ramp;
        double value = Get(state, StateDefaults(), key);
        if (std::string(ramp) == "Red" || std::string(ramp) == "Blue") {
          // Red moves by +tint and blue by -tint, at both ends of the ramp, and the result is
          // clamped to 0..1. With tint 0.05, startRed 1 becomes 1.05 and is written as 1, while
          // startBlue 1 becomes 0.95. Green and the Var fields are never tinted.
          value = std::clamp(value + (std::string(ramp) == "Red" ? tint : -tint), 0.0, 1.0);
        }
        lua.Field(key, value);
        lua.Field(key + "Var", Get(state, StateDefaults(), key + "Var"));
      }
    }
    lua.Close();
  }
  lua.Close();
  return lua.Finish();
}

}  // namespace mediagen
