#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"

struct RKVfsFile;

// A message id together with the native types its format expects, so every
// call of kamo_log passes exactly those types to the formatter.
template <typename... Args>
struct KAMOLogMessage {
  uint32_t id;
};

constexpr KAMOLogMessage<int, const char*> KAMO_BadCast_DS{0};
constexpr KAMOLogMessage<const char*> KAMO_FileNotFound_S{1};
constexpr KAMOLogMessage<const char*> KAMO_CouldNotOpenFile_S{2};
constexpr KAMOLogMessage<const char*> KAMO_FunctionDeprecated_S{3};
constexpr KAMOLogMessage<> KAMO_IndexNoReserved{4};
constexpr KAMOLogMessage<int, int, int> KAMO_IndexOutOfRange_DDD{5};
constexpr KAMOLogMessage<> KAMO_NewIsUnsupported{6};
constexpr KAMOLogMessage<> KAMO_ParamTypeMismatch{7};
constexpr KAMOLogMessage<int, const char*, const char*> KAMO_ParamTypeMismatch_DSS{8};
constexpr KAMOLogMessage<const void*, const char*, const char*, double, double> KAMOAction_Profile_PSFF{9};
constexpr KAMOLogMessage<int> KAMOBox2DBody_InvalidVertexCount_D{10};
constexpr KAMOLogMessage<> KAMOBox2DBody_MissingInstance{11};
constexpr KAMOLogMessage<> KAMOBox2DFixture_MissingInstance{12};
constexpr KAMOLogMessage<> KAMOBox2DJoint_MissingInstance{13};
constexpr KAMOLogMessage<> KAMOBox2DWorld_IsLocked{14};
constexpr KAMOLogMessage<const char*> KAMOGfxDevice_OpenGLError_S{15};
constexpr KAMOLogMessage<> KAMOGfxResource_MissingDevice{16};
constexpr KAMOLogMessage<> KAMONode_AttributeNotFound{17};
constexpr KAMOLogMessage<const char*> KAMOShader_ShaderInfoLog_S{18};
constexpr KAMOLogMessage<const char*, unsigned long, double, const char*> KAMOTexture_MemoryUse_SDFS{19};
constexpr KAMOLogMessage<> KAMOTexture_NoFramebuffer{20};
constexpr KAMOLogMessage<const char*, int, int> KAMOTexture_NonPowerOfTwo_SDD{21};
constexpr KAMOLogMessage<const char*, const char*> KAMODeserializer_LoadFailed_SS{22};
constexpr KAMOLogMessage<const char*> KAMOSerializer_ValueLeftOut_S{23};
constexpr KAMOLogMessage<const char*, const char*> KAMOSerializer_BadClassName_SS{24};
constexpr KAMOLogMessage<const char*> KAMOSerializer_NothingWritten_S{25};
constexpr KAMOLogMessage<int, int> KAMOGfxDevice_PrimitiveTooLong_DD{26};
constexpr KAMOLogMessage<const char*, const char*> KAMOImage_ReadError_SS{27};
constexpr KAMOLogMessage<const char*, const char*> KAMOImage_WriteError_SS{28};
constexpr KAMOLogMessage<const char*, double, double> KAMOImage_SizeRefused_SFF{29};
constexpr KAMOLogMessage<int, int> KAMOImage_BadFormat_DD{30};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_ConversionFailed_SS{31};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_LoadFailed_SS{32};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_SaveFailed_SS{33};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFileSystem_CopyRefused_SSS{34};
constexpr KAMOLogMessage<const char*, const char*> KAMOTexture_DataDropped_SS{35};
constexpr KAMOLogMessage<const char*> KAMO_PathRefused_S{40};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFileSystem_RenameRefused_SSS{41};
constexpr KAMOLogMessage<const char*, const char*> KAMOLuaRuntime_NativeOutOfMemory_SS{48};
constexpr KAMOLogMessage<const char*, const char*> KAMOTextBundle_BadCatalog_SS{60};
constexpr KAMOLogMessage<const char*, const char*> KAMOParser_BadTables_SS{61};
constexpr KAMOLogMessage<const char*, const char*> KAMOParser_ParseStopped_SS{62};
constexpr KAMOLogMessage<int, int, int, const char*> KAMOJsonParser_DecodeFailed_DDDS{63};
constexpr KAMOLogMessage<const char*> KAMOJsonParser_EncodeFailed_S{64};
constexpr KAMOLogMessage<const char*, int, int, const char*> KAMOXmlParser_ParseFailed_SDDS{65};
constexpr KAMOLogMessage<const char*, const char*> KAMOXmlParser_Refused_SS{66};
constexpr KAMOLogMessage<int> KAMOBox2D_NotFinite_D{70};
constexpr KAMOLogMessage<const char*> KAMOBox2DBody_BadShape_S{71};
constexpr KAMOLogMessage<const char*> KAMOBox2DWorld_JointRefused_S{72};
constexpr KAMOLogMessage<const char*, const char*, double> KAMOBox2D_BadValue_SSF{73};
constexpr KAMOLogMessage<double, double> KAMOBox2D_InvertedLimits_FF{74};
constexpr KAMOLogMessage<double, double> KAMOBox2DBody_BadInertia_FF{75};
constexpr KAMOLogMessage<> KAMOBox2DArbiter_NoContact{76};
constexpr KAMOLogMessage<double> KAMOStream_TooManyValues_F{50};
constexpr KAMOLogMessage<const char*> KAMOStream_WouldLoop_S{51};
constexpr KAMOLogMessage<double> KAMOStream_ReadRefused_F{52};
constexpr KAMOLogMessage<double, double> KAMOMemStream_ReserveRefused_FF{53};
constexpr KAMOLogMessage<double, double, double> KAMOGridSpace_SizeRefused_FFF{100};
constexpr KAMOLogMessage<double> KAMOGrid_NoMemory_F{101};
constexpr KAMOLogMessage<const char*> KAMOGrid_BadTileData_S{102};
constexpr KAMOLogMessage<const char*> KAMOFont_LoadError_S{130};
constexpr KAMOLogMessage<const char*> KAMOFont_BMFontUnreadable_S{131};
constexpr KAMOLogMessage<const char*, int, const char*> KAMOFont_BMFontBadLine_SDS{132};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFont_BMFontPageRefused_SSS{133};
constexpr KAMOLogMessage<int> KAMODebugLines_NoSuchStyle_D{150};
constexpr KAMOLogMessage<> KAMOScissorRect_CycleRefused{151};
constexpr KAMOLogMessage<double, int> KAMOPartition_NoSuchLevel_FD{180};
constexpr KAMOLogMessage<double, double> KAMOPartition_LevelRefused_FF{181};
constexpr KAMOLogMessage<double, int> KAMOPartition_TooManyLevels_FD{182};
constexpr KAMOLogMessage<> KAMOGridDeck2D_CycleRefused{210};
constexpr KAMOLogMessage<double> KAMOGridFancy_PaletteRefused_F{211};
constexpr KAMOLogMessage<double, const char*> KAMOVecPathGraph_NodesRefused_FS{212};
constexpr KAMOLogMessage<double, double, const char*> KAMOPathTerrainDeck_ReserveRefused_FFS{213};
constexpr KAMOLogMessage<int, int, const char*> KAMOPathFinder_NoSearch_DDS{214};
constexpr KAMOLogMessage<int, const char*> KAMOFrameBufferTexture_BadFormat_DS{190};
constexpr KAMOLogMessage<int, int, int, int, int> KAMOFrameBufferTexture_Incomplete_DDDDD{191};
constexpr KAMOLogMessage<double> KAMOVertexBuffer_ReserveRefused_F{192};
constexpr KAMOLogMessage<double> KAMOIndexBuffer_ReserveRefused_F{193};
constexpr KAMOLogMessage<const char*, double, const char*> KAMOParticle_ValueRefused_SFS{230};
constexpr KAMOLogMessage<const char*, double, double, const char*> KAMOParticle_ValueClamped_SFFS{231};
constexpr KAMOLogMessage<int> KAMOParticleScript_NoSpriteRegister_D{232};
constexpr KAMOLogMessage<const char*, double, double> KAMOParticleScript_EmptyRange_SFF{233};
constexpr KAMOLogMessage<int, int> KAMOParticleState_PluginSkipped_DD{234};
constexpr KAMOLogMessage<const char*, const char*> KAMOParticlePexPlugin_Refused_SS{270};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOParticlePexPlugin_ValueRefused_SSS{271};
constexpr KAMOLogMessage<const char*, const char*> KAMOParticleCallbackPlugin_CallbackFailed_SS{272};
constexpr KAMOLogMessage<int> KAMOActionMgr_PassesCut_D{280};
constexpr KAMOLogMessage<double> KAMOThrumSound_PositionRefused_F{290};

// The per-context log: a table of messages by id with levels, the log
// output (standard output or a file a script opened), and the switch for
// the argument checking of every script-callable function.
class KAMOLogMgr : public KAMOGlobalClass<KAMOLogMgr, KAMOLuaObject> {
 public:
  enum Level : uint32_t { LOG_NONE = 0, LOG_ERROR = 1, LOG_WARNING = 2, LOG_STATUS = 3 };

  KAMOLogMgr();
  ~KAMOLogMgr() override;
  const char* ClassName() const override { return "KAMOLogMgr"; }
  KAMOLuaClass* GetClassObject() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  void WriteMessageV(KAMOLuaState* state, uint32_t id, va_list args);
  void PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // An empty format removes the id. A built-in id only takes a format whose
  // conversions match its arguments; false when refused.
  bool SetMessage(uint32_t id, uint32_t level, const char* format);
  void RegisterDefaultMessages();

  bool IsArgumentCheckingEnabled() const { return argumentChecking_; }
  void SetArgumentCheckingEnabled(bool enabled) { argumentChecking_ = enabled; }
  uint32_t GetLogLevel() const { return logLevel_; }
  void SetLogLevel(uint32_t level) { logLevel_ = level; }
  RKVfsFile* Output() const { return output_; }
  // The log output becomes the file, written anew; on failure it stays as it is.
  bool OpenOutputFile(const char* path);
  // The log output goes back to standard output.
  void CloseOutput();

 private:
  struct Message {
    uint32_t level;
    std::string format;
  };

  static int _closeFile(lua_State* L);
  static int _isDebugBuild(lua_State* L);
  static int _log(lua_State* L);
  static int _openFile(lua_State* L);
  static int _registerLogMessage(lua_State* L);
  static int _setLogLevel(lua_State* L);
  static int _setTypeCheckLuaParams(lua_State* L);

  std::map<uint32_t, Message> messages_;
  uint32_t logLevel_ = LOG_STATUS;
  RKVfsFile* output_ = nullptr;
  bool ownsOutput_ = false;
  bool argumentChecking_ = true;
};

// Logs a message through the current context's log manager (nothing without
// one). Pass the script state when called from a script function: the message
// is then framed and followed by the script's traceback.
void kamo_log_id(KAMOLuaState* state, uint32_t id, ...);

template <typename T>
struct KAMOLogArg {
  using type = T;
};

template <typename... Args>
void kamo_log(KAMOLuaState* state, KAMOLogMessage<Args...> message, typename KAMOLogArg<Args>::type... args) {
  kamo_log_id(state, message.id, args...);
}

// 0-based index against a size; logs the index 1-based when it is out of range.
bool kamo_check_index(uint32_t index, uint32_t size, KAMOLuaState* state);
// Logs a missing file; false without a log for null, a name refused already.
bool kamo_check_file_exists(const char* path, KAMOLuaState* state);
// Formats to a file of the virtual layer, or to standard output for null.
int kamo_fprintf(RKVfsFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
