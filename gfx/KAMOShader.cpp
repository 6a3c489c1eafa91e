/*
 * Compiles and links a GLSL program from two sources and keeps the declared uniforms with cached
 * values, which scripts, node attribute ops and the device write. Setters mark a uniform dirty
 * only when its value changes. OnBind uses the program and uploads every dirty uniform, while
 * pen-colour and transform updates upload at once through StoreBuffer. A successful OnCreate looks
 * up every uniform's location and marks all of them dirty, so the first bind sends them all.
 * OnDestroy queues the GL names for deletion on the device, and OnInvalidate only forgets them.
 */
#include "gfx/KAMOShader.h"

#include <cstring>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOAttrOp.h"

namespace {

// Starting values for declared colour and matrix uniforms, so one that is never set still uploads
// opaque white or the identity.
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Relies on the matrix types being numbered without gaps from UNIFORM_TRANSFORM (6) to
// UNIFORM_WORLD_VIEW (10).
bool isMatrixType(uint32_t type) {
  return type >= KAMOShader::UNIFORM_TRANSFORM && type <= KAMOShader::UNIFORM_WORLD_VIEW;
}

// The engine's storage transposed: uniform element 4i + j = matrix 4j + i.
void transposed(const RKMatrix4& m, float out[16]) {
  // For example, out[1] (i = 0, j = 1) takes m.m[4].
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = m.m[4 * j + i];
  }
}

// The result is first with second appended; UpdateTransformUniforms chains world, then view, then
// proj.
RKMatrix4 product(const RKMatrix4& first, const RKMatrix4& second) {
  RKMatrix4 m = first;
  m.Append(second);
  return m;
}

}  // namespace

// Clear is called here rather than left to the base destructor, so any hook it calls still reaches
// this class's overrides.
KAMOShader::~KAMOShader() { KAMOGfxResource::Clear(); }

bool KAMOShader::Apply() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->SetShader(this);
  // True even with no device or no linked program.
  return true;
}

const KAMOShaderUniform* KAMOShader::GetUniform(uint32_t index) const {
  return index < uniforms_.size() ? &uniforms_[index] : nullptr;
}

void KAMOShader::SetSource(const char* vertexSource, const char* fragmentSource) {
  // If either source is null, the old sources and program stay as they were.
  if (!vertexSource || !fragmentSource) return;
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  Reload();
}

void KAMOShader::SetVertexAttribute(uint32_t location, const char* name) {
  // One name per location: a second call for the same location replaces the first name.
  if (name) attributes_[location] = name;
}

void KAMOShader::ReserveUniforms(uint32_t count) {
  // Clearing before resizing means even uniforms below the new count restart undeclared, with
  // location -1 and not dirty.
  uniforms_.clear();
  uniforms_.resize(count);
}

void KAMOShader::DeclareUniform(uint32_t index, const char* name, uint32_t type) {
  if (index >= uniforms_.size()) return;
  KAMOShaderUniform& uniform = uniforms_[index];
  uniform.type = UNIFORM_NONE;
  uniform.buffer.clear();
  // A null name becomes empty.
  uniform.name = name ? name : "";
  // A linked program answers for the name now; without one the next link
  // looks it up (the old name's location may belong to another uniform).
  uniform.location = program_ ? rglGetUniformLocation(program_, uniform.name.c_str()) : -1;
  uniform.type = type;
  if (type == UNIFORM_COLOR || type == UNIFORM_PEN_COLOR) {
    uniform.buffer.assign(kWhite, kWhite + 4);
  } else if (isMatrixType(type)) {
    uniform.buffer.assign(kIdentity, kIdentity + 16);
  }
  // Dirty even when it holds only the default, so the next bind or link sends it.
  uniform.dirty = true;
}

// The name and location stay; with type NONE, Upload sends nothing for it.
void KAMOShader::ClearUniform(uint32_t index) {
  if (index >= uniforms_.size()) return;
  uniforms_[index].type = UNIFORM_NONE;
  uniforms_[index].buffer.clear();
}

void KAMOShader::SetUniformFloat(uint32_t index, float value) {
  if (index >= uniforms_.size()) return;
  KAMOShaderUniform& uniform = uniforms_[index];
  // Setting 0.5 twice marks the uniform dirty once; an upload clears the flag.
  if (uniform.floatValue != value) uniform.dirty = true;
  uniform.floatValue = value;
}

void KAMOShader::SetUniformInt(uint32_t index, int32_t value) {
  if (index >= uniforms_.size()) return;
  KAMOShaderUniform& uniform = uniforms_[index];
  if (uniform.intValue != value) uniform.dirty = true;
  uniform.intValue = value;
}

void KAMOShader::StoreBuffer(KAMOShaderUniform& uniform, const float* values, size_t count, bool uploadNow) {
  // A buffer of the wrong size is first refilled with zeros, so the first pen colour put into an
  // empty buffer compares against zeros.
  if (uniform.buffer.size() != count) uniform.buffer.assign(count, 0.0f);
  if (uniform.dirty || std::memcmp(uniform.buffer.data(), values, count * sizeof(float)) != 0) {
    std::memcpy(uniform.buffer.data(), values, count * sizeof(float));
    uniform.dirty = true;
  }
  // With no linked program the values wait; OnCreate marks every uniform dirty after linking.
  if (uploadNow && uniform.dirty && program_) Upload(uniform);
}

void KAMOShader::Upload(KAMOShaderUniform& uniform) {
  // The flag is cleared even for a name the program lacks (location -1), so such a uniform is not
  // retried at every bind.
  uniform.dirty = false;
  if (uniform.location < 0) return;
  switch (uniform.type) {
    case UNIFORM_COLOR:
    case UNIFORM_PEN_COLOR:
      // Sent only when the buffer holds exactly 4 floats; matrices need exactly 16.
      if (uniform.buffer.size() == 4) rglUniform4fv(uniform.location, 1, uniform.buffer.data());
      break;
    case UNIFORM_FLOAT:
      rglUniform1f(uniform.location, uniform.floatValue);
      break;
    case UNIFORM_INT:
      rglUniform1i(uniform.location, uniform.intValue);
      break;
    case UNIFORM_SAMPLER:
      // The stored value is the unit + 1, so a script value of 1 selects unit 0.
      rglUniform1i(uniform.location, uniform.intValue - 1);
      break;
    default:
      if (isMatrixType(uniform.type) && uniform.buffer.size() == 16) {
        rglUniformMatrix4fv(uniform.location, 1, false, uniform.buffer.data());
      }
      break;
  }
}

void KAMOShader::UpdatePenColorUniform(float r, float g, float b, float a) {
  const float color[4] = {r, g, b, a};
  for (KAMOShaderUniform& uniform : uniforms_) {
    // Every pen-colour uniform gets the same colour.
    if (uniform.type == UNIFORM_PEN_COLOR) StoreBuffer(uniform, color, 4, true);
  }
}

void KAMOShader::UpdateTransformUniforms(const RKMatrix4& world, const RKMatrix4& view, const RKMatrix4& proj) {
  for (KAMOShaderUniform& uniform : uniforms_) {
    RKMatrix4 m;
    switch (uniform.type) {
      case UNIFORM_VIEW_PROJ:
        m = product(view, proj);
        break;
      case UNIFORM_WORLD:
        m = world;
        break;
      case UNIFORM_WORLD_VIEW_PROJ:
        m = product(product(world, view), proj);
        break;
      case UNIFORM_WORLD_VIEW:
        m = product(world, view);
        break;
      default:
        // UNIFORM_TRANSFORM is also a matrix type, but it is filled only by attribute ops, never
        // here.
        continue;
    }
    float values[16];
    transposed(m, values);
    // Transposed before storing, so the comparison in StoreBuffer is against the form that is
    // uploaded.
    StoreBuffer(uniform, values, 16, true);
  }
}

// --- Resource hooks ---

uint32_t KAMOShader::CompileStage(uint32_t type, const std::string& source) {
  // A desktop context: the precision qualifiers scripts may write mean
  // nothing here.
  const char* strings[3] = {"#define LOWP\n #define MEDP\n", " ", source.c_str()};
  // The three strings are compiled as one text: the defines make LOWP and MEDP empty, followed by
  // a space and then the script's source.
  uint32_t shader = rglCreateShader(type);
  if (!shader) return 0;
  rglShaderSource(shader, 3, strings, nullptr);
  rglCompileShader(shader);
  int32_t compiled = 0;
  rglGetShaderiv(shader, RGL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  int32_t length = 0;
  rglGetShaderiv(shader, RGL_SHADER_INFO_LOG_LENGTH, &length);
  // The length includes the terminating null, so 1 means an empty log.
  if (length > 1) {
    std::string log(static_cast<size_t>(length), '\0');
    rglGetShaderInfoLog(shader, length, nullptr, &log[0]);
    kamo_log(nullptr, KAMOShader_ShaderInfoLog_S, log.c_str());
  }
  // On failure the stage object is deleted and 0 returned, so only a compiled stage reaches
  // OnCreate.
  rglDeleteShader(shader);
  return 0;
}

void KAMOShader::OnCreate() {
  vertexShader_ = CompileStage(RGL_VERTEX_SHADER, vertexSource_);
  fragmentShader_ = CompileStage(RGL_FRAGMENT_SHADER, fragmentSource_);
  program_ = rglCreateProgram();
  // Both stages are compiled even if the first fails. Any failure clears the whole resource, and
  // OnClear then also drops the sources, attributes and uniforms.
  if (!vertexShader_ || !fragmentShader_ || !program_) return KAMOGfxResource::Clear();
  rglAttachShader(program_, vertexShader_);
  rglAttachShader(program_, fragmentShader_);
  // Locations are bound before linking because they take effect only at link time.
  for (const auto& [location, name] : attributes_) rglBindAttribLocation(program_, location, name.c_str());
  rglLinkProgram(program_);
  int32_t linked = 0;
  rglGetProgramiv(program_, RGL_LINK_STATUS, &linked);
  if (!linked) {
    int32_t length = 0;
    rglGetProgramiv(program_, RGL_SHADER_INFO_LOG_LENGTH, &length);
    if (length > 1) {
      std::string log(static_cast<size_t>(length), '\0');
      rglGetProgramInfoLog(program_, length, nullptr, &log[0]);
      kamo_log(nullptr, KAMOShader_ShaderInfoLog_S, log.c_str());
    }
    return KAMOGfxResource::Clear();
  }
  for (KAMOShaderUniform& uniform : uniforms_) {
    // Every uniform gets a fresh lookup and is marked dirty, so values set before the link are
    // sent at the first bind.
    uniform.location = rglGetUniformLocation(program_, uniform.name.c_str());
    uniform.dirty = true;
  }
  // Once linked, the program keeps what it needs. The stage names are zeroed so OnDestroy does not
  // queue them again.
  rglDeleteShader(vertexShader_);
  rglDeleteShader(fragmentShader_);
  vertexShader_ = fragmentShader_ = 0;
}

void KAMOShader::OnBind() {
  // Uniform uploads act on the program in use, so they must follow rglUseProgram.
  rglUseProgram(program_);
  for (KAMOShaderUniform& uniform : uniforms_) {
    if (uniform.dirty) Upload(uniform);
  }
}

// After this, load, setVertexAttribute and the uniform declarations are all needed again.
void KAMOShader::OnClear() {
  vertexSource_.clear();
  fragmentSource_.clear();
  attributes_.clear();
  uniforms_.clear();
}

void KAMOShader::OnDestroy() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (device) {
    // Deletion is queued on the device, not done here; without a device nothing is queued.
    if (vertexShader_) device->PushDeleter(KAMOGfxDevice::DELETE_SHADER, vertexShader_);
    if (fragmentShader_) device->PushDeleter(KAMOGfxDevice::DELETE_SHADER, fragmentShader_);
    if (program_) device->PushDeleter(KAMOGfxDevice::DELETE_PROGRAM, program_);
  }
  OnInvalidate();
}

// Forgets the GL names without deleting anything; IsValid then reports false.
void KAMOShader::OnInvalidate() { program_ = vertexShader_ = fragmentShader_ = 0; }

// --- Node ---

bool KAMOShader::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOShader>::GetID()))
    return KAMONode::HandleAttrOp(attrId, op, opCode);
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  // Attribute index 1 is uniform 0; index 0 and indices past the count are refused.
  if (index == 0 || index > uniforms_.size()) return false;
  KAMOShaderUniform& uniform = uniforms_[index - 1];
  switch (opCode) {
    case KAMOAttrOp::CHECK:
      // Reports the attribute as write-only, with a zero value.
      op.Apply(0.0f, opCode, KAMOAttrOp::ATTR_WRITE);
      return true;
    case KAMOAttrOp::SET:
      // Pen-colour uniforms and matrix types other than UNIFORM_TRANSFORM ignore SET but still
      // return true. The device fills them instead.
      if (uniform.type == UNIFORM_COLOR) {
        if (const RKColorVec* color = op.GetValue<const RKColorVec*>(nullptr)) {
          const float values[4] = {color->r, color->g, color->b, color->a};
          // Not uploaded now; the next bind sends it.
          StoreBuffer(uniform, values, 4, false);
        }
      } else if (uniform.type == UNIFORM_FLOAT) {
        SetUniformFloat(index - 1, op.GetValue<float>(0.0f));
      } else if (uniform.type == UNIFORM_INT || uniform.type == UNIFORM_SAMPLER) {
        // Takes an int, or truncates a float, so 2.7 becomes 2; anything else gives 0.
        SetUniformInt(index - 1, op.GetValue<int32_t>(op.Holds<float>() ? int32_t(op.GetValue<float>(0)) : 0));
      } else if (uniform.type == UNIFORM_TRANSFORM) {
        if (const RKAffine3x4* t = op.GetValue<const RKAffine3x4*>(nullptr)) {
          const float* a = t->m;
          // Each group of three floats becomes a group of four padded with 0; the last group is
          // padded with 1.
          const float values[16] = {a[0], a[1], a[2], 0, a[3], a[4],  a[5],  0,
                                    a[6], a[7], a[8], 0, a[9], a[10], a[11], 1};
          StoreBuffer(uniform, values, 16, false);
        }
      }
      return true;
    case KAMOAttrOp::ADD:
      // Only float and int uniforms add, and only a held value of their own type. A zero step
      // leaves the dirty flag alone.
      if (uniform.type == UNIFORM_FLOAT && op.Holds<float>() && op.GetValue<float>(0.0f) != 0.0f) {
        uniform.floatValue += op.GetValue<float>(0.0f);
        uniform.dirty = true;
      } else if (uniform.type == UNIFORM_INT && op.Holds<int32_t>() && op.GetValue<int32_t>(0) != 0) {
        uniform.intValue += op.GetValue<int32_t>(0);
        uniform.dirty = true;
      }
      return true;
    default:
      return false;
  }
}

// --- Script interface ---

void KAMOShader::RegisterClassTable(KAMOLuaState& state) {
  // The node's class fields come first, then the uniform type constants.
  KAMONode::RegisterClassTable(state);
  state.SetFields({
      {"UNIFORM_COLOR", UNIFORM_COLOR},
      {"UNIFORM_FLOAT", UNIFORM_FLOAT},
      {"UNIFORM_INT", UNIFORM_INT},
      {"UNIFORM_PEN_COLOR", UNIFORM_PEN_COLOR},
      {"UNIFORM_SAMPLER", UNIFORM_SAMPLER},
      {"UNIFORM_TRANSFORM", UNIFORM_TRANSFORM},
      {"UNIFORM_VIEW_PROJ", UNIFORM_VIEW_PROJ},
      {"UNIFORM_WORLD", UNIFORM_WORLD},
      {"UNIFORM_WORLD_VIEW_PROJ", UNIFORM_WORLD_VIEW_PROJ},
      {"UNIFORM_WORLD_VIEW", UNIFORM_WORLD_VIEW},
  });
}

void KAMOShader::RegisterInstanceMethods(KAMOLuaState& state) {
  // The node's and the resource's methods come first, so a name registered again below replaces
  // theirs.
  KAMONode::RegisterInstanceMethods(state);
  KAMOGfxResource::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clearUniform", &_clearUniform},
      {"declareUniform", &_declareUniform},
      {"declareUniformFloat", &_declareUniformFloat},
      {"declareUniformInt", &_declareUniformInt},
      {"declareUniformSampler", &_declareUniformSampler},
      {"load", &_load},
      {"reserveUniforms", &_reserveUniforms},
      {"setVertexAttribute", &_setVertexAttribute},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {
// A uniform or attribute number as scripts count it (from 1), as an index.
uint32_t indexAt(KAMOLuaState& state, int index) { return state.GetU32(index, 1) - 1; }
}  // namespace

// clearUniform(number = 1): the uniform's type goes, its name stays
int KAMOShader::_clearUniform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UN")
  self->ClearUniform(indexAt(state, 2));
  return 0;
}

// declareUniform(number = 1, name = "", type = 0)
int KAMOShader::_declareUniform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UNS")
  self->DeclareUniform(indexAt(state, 2), state.GetCString(3, ""), state.GetU32(4, UNIFORM_NONE));
  return 0;
}

// declareUniformFloat(number = 1, name = "", value = 0)
int KAMOShader::_declareUniformFloat(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UNSN")
  uint32_t index = indexAt(state, 2);
  // Checked before DeclareUniform, so an out-of-range number, including 0 after wrapping, changes
  // nothing.
  if (index >= self->GetUniformCount()) return 0;
  self->DeclareUniform(index, state.GetCString(3, ""), UNIFORM_FLOAT);
  // Set after declaring, because DeclareUniform does not touch floatValue.
  self->SetUniformFloat(index, state.GetFloat(4, 0.0f));
  return 0;
}

// declareUniformInt(number = 1, name = "", value = 0)
int KAMOShader::_declareUniformInt(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UNSN")
  uint32_t index = indexAt(state, 2);
  if (index >= self->GetUniformCount()) return 0;
  self->DeclareUniform(index, state.GetCString(3, ""), UNIFORM_INT);
  self->SetUniformInt(index, state.GetInt(4, 0));
  return 0;
}

// declareUniformSampler(number = 1, name = "", unit + 1 = 1)
int KAMOShader::_declareUniformSampler(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UNSN")
  uint32_t index = indexAt(state, 2);
  if (index >= self->GetUniformCount()) return 0;
  self->DeclareUniform(index, state.GetCString(3, ""), UNIFORM_SAMPLER);
  // The default of 1 selects texture unit 0 once Upload subtracts 1.
  self->SetUniformInt(index, state.GetInt(4, 1));
  return 0;
}

// load(vertexSource, fragmentSource): compiled at the next bind
int KAMOShader::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "USS")
  self->SetSource(state.GetCString(2, nullptr), state.GetCString(3, nullptr));
  return 0;
}

// reserveUniforms(count = 0): every uniform is dropped and count new ones made
int KAMOShader::_reserveUniforms(lua_State* L) {
  // Count 0 leaves the shader with no uniforms.
  KAMO_LUA_SETUP(KAMOShader, "U")
  self->ReserveUniforms(state.GetU32(2, 0));
  return 0;
}

// setVertexAttribute(number = 1, name = ""): bound at the next link
int KAMOShader::_setVertexAttribute(lua_State* L) {
  KAMO_LUA_SETUP(KAMOShader, "UNS")
  self->SetVertexAttribute(indexAt(state, 2), state.GetCString(3, ""));
  return 0;
}
