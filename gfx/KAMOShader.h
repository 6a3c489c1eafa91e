#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/KAMOGfxResource.h"
#include "script/KAMOLuaClass.h"
#include "sim/KAMONode.h"
#include "util/RKAffine3x4.h"
#include "util/RKColorVec.h"
#include "util/RKMatrix4.h"

// One declared uniform of a shader; its value is uploaded at the next bind
// while dirty.
struct KAMOShaderUniform {
  std::string name;
  int32_t location = -1;  // -1 until looked up at link time: GL ignores it
  uint32_t type = 0;      // 0: not declared
  bool dirty = false;
  std::vector<float> buffer;  // 4 floats for colours, 16 for matrices
  float floatValue = 0.0f;
  int32_t intValue = 0;
};

// A GLSL program that is both a graphics resource and a node. It holds the
// vertex and fragment sources, the names bound to attribute locations and
// the declared uniforms. Uniform values are node attributes (attribute index
// i + 1 is uniform i: written and linked into, never read), so scripts set,
// animate and link them; pen-colour and matrix uniforms are filled by the
// device whenever its colour or transforms change. The program is compiled
// and linked at the first bind after load, each stage after a prefix that
// defines LOWP and MEDP; a compile or link error logs the driver's message
// and clears the shader.
class KAMOShader : public virtual KAMONode, public KAMOGfxResource {
  KAMO_LUA_FACTORY_CLASS(KAMOShader)

 public:
  enum UniformType : uint32_t {
    UNIFORM_NONE = 0,
    UNIFORM_COLOR = 1,
    UNIFORM_FLOAT = 2,
    UNIFORM_INT = 3,
    UNIFORM_PEN_COLOR = 4,
    UNIFORM_SAMPLER = 5,  // the value is the texture unit + 1
    UNIFORM_TRANSFORM = 6,
    UNIFORM_VIEW_PROJ = 7,
    UNIFORM_WORLD = 8,
    UNIFORM_WORLD_VIEW_PROJ = 9,
    UNIFORM_WORLD_VIEW = 10,
  };

  KAMOShader() = default;
  ~KAMOShader() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;
  bool Apply() override;

  // Both sources, or nothing changes; arms the shader for compiling.
  void SetSource(const char* vertexSource, const char* fragmentSource);
  // The name bound to the location at the next link.
  void SetVertexAttribute(uint32_t location, const char* name);
  void ReserveUniforms(uint32_t count);
  // Ignored for an index beyond the reserved uniforms.
  void DeclareUniform(uint32_t index, const char* name, uint32_t type);
  void ClearUniform(uint32_t index);
  void SetUniformFloat(uint32_t index, float value);
  void SetUniformInt(uint32_t index, int32_t value);
  uint32_t GetUniformCount() const { return static_cast<uint32_t>(uniforms_.size()); }
  const KAMOShaderUniform* GetUniform(uint32_t index) const;
  uint32_t GetProgram() const { return program_; }

  // The device's calls whenever its final colour or transforms change.
  virtual void UpdatePenColorUniform(float r, float g, float b, float a);
  virtual void UpdateTransformUniforms(const RKMatrix4& world, const RKMatrix4& view, const RKMatrix4& proj);

 protected:
  bool IsReloadable() override { return true; }
  void OnBind() override;
  void OnClear() override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnInvalidate() override;
  bool IsValid() override { return program_ != 0; }

 private:
  uint32_t CompileStage(uint32_t type, const std::string& source);
  void Upload(KAMOShaderUniform& uniform);
  // Copies values into a buffer uniform; dirty when they changed it. Then,
  // when uploadNow, a dirty uniform of a linked program is uploaded.
  void StoreBuffer(KAMOShaderUniform& uniform, const float* values, size_t count, bool uploadNow);

  static int _clearUniform(lua_State* L);
  static int _declareUniform(lua_State* L);
  static int _declareUniformFloat(lua_State* L);
  static int _declareUniformInt(lua_State* L);
  static int _declareUniformSampler(lua_State* L);
  static int _load(lua_State* L);
  static int _reserveUniforms(lua_State* L);
  static int _setVertexAttribute(lua_State* L);

  std::string vertexSource_;
  std::string fragmentSource_;
  uint32_t program_ = 0;
  uint32_t vertexShader_ = 0;
  uint32_t fragmentShader_ = 0;
  std::map<uint32_t, std::string> attributes_;
  std::vector<KAMOShaderUniform> uniforms_;
};
