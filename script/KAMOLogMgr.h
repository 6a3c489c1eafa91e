/*
 * Declares numbered log messages whose template arguments fix the native types their formats read,
 * and the per-context manager that holds their formats, levels and output. A call goes through
 * kamo_log, which converts every argument to the message's declared types and hands the bare id
 * and the arguments to kamo_log_id. From there the manager receives them as a va_list in
 * WriteMessageV. The manager keeps a map from id to level and format, a log level, an output file
 * and the switch for argument checking. Its static underscore functions are the script-callable
 * side.
 */
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"

// Only pointers to the file type appear here, so a forward declaration is enough.
struct RKVfsFile;

// A message id together with the native types its format expects, so every
// call of kamo_log passes exactly those types to the formatter.
template <typename... Args>
struct KAMOLogMessage {
  // Only this number reaches kamo_log_id; the template arguments exist only at compile time, so
  // the type check happens entirely at the call site.
  uint32_t id;
};

// The suffix after the last underscore spells the argument kinds in order: D an integer, S a
// string, F a double, P a pointer. For example, _DS takes an int and then a const char*, and a
// name without a suffix takes no arguments.
constexpr KAMOLogMessage<int, const char*> KAMO_BadCast_DS{0};
constexpr KAMOLogMessage<const char*> KAMO_FileNotFound_S{1};
constexpr KAMOLogMessage<const char*> KAMO_CouldNotOpenFile_S{2};
constexpr KAMOLogMessage<const char*> KAMO_FunctionDeprecated_S{3};
constexpr KAMOLogMessage<> KAMO_IndexNoReserved{4};
constexpr KAMOLogMessage<int, int, int> KAMO_IndexOutOfRange_DDD{5};
constexpr KAMOLogMessage<> KAMO_NewIsUnsupported{6};
constexpr KAMOLogMessage<> KAMO_ParamTypeMismatch{7};
constexpr KAMOLogMessage<int, const char*, const char*> KAMO_ParamTypeMismatch_DSS{8};
// A P argument is declared const void*, so any object pointer converts to it implicitly at the
// call.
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
// The D here is unsigned long, so a narrower unsigned value passed through kamo_log is widened to
// unsigned long before the variadic call.
constexpr KAMOLogMessage<const char*, unsigned long, double, const char*> KAMOTexture_MemoryUse_SDFS{19};
constexpr KAMOLogMessage<> KAMOTexture_NoFramebuffer{20};
constexpr KAMOLogMessage<const char*, int, int> KAMOTexture_NonPowerOfTwo_SDD{21};
// Ids are not contiguous and do not follow declaration order (1050 to 1053 come after 1076). This
// is harmless because the manager's table is a map keyed by id.
constexpr KAMOLogMessage<const char*, const char*> KAMODeserializer_LoadFailed_SS{1022};
constexpr KAMOLogMessage<const char*> KAMOSerializer_ValueLeftOut_S{1023};
constexpr KAMOLogMessage<const char*, const char*> KAMOSerializer_BadClassName_SS{1024};
constexpr KAMOLogMessage<const char*> KAMOSerializer_NothingWritten_S{1025};
constexpr KAMOLogMessage<int, int> KAMOGfxDevice_PrimitiveTooLong_DD{1026};
constexpr KAMOLogMessage<const char*, const char*> KAMOImage_ReadError_SS{1027};
constexpr KAMOLogMessage<const char*, const char*> KAMOImage_WriteError_SS{1028};
constexpr KAMOLogMessage<const char*, double, double> KAMOImage_SizeRefused_SFF{1029};
constexpr KAMOLogMessage<int, int> KAMOImage_BadFormat_DD{1030};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_ConversionFailed_SS{1031};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_LoadFailed_SS{1032};
constexpr KAMOLogMessage<const char*, const char*> KAMODataBuffer_SaveFailed_SS{1033};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFileSystem_CopyRefused_SSS{1034};
constexpr KAMOLogMessage<const char*, const char*> KAMOTexture_DataDropped_SS{1035};
constexpr KAMOLogMessage<const char*> KAMO_PathRefused_S{1040};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFileSystem_RenameRefused_SSS{1041};
constexpr KAMOLogMessage<const char*, const char*> KAMOLuaRuntime_NativeOutOfMemory_SS{1048};
constexpr KAMOLogMessage<const char*, const char*> KAMOTextBundle_BadCatalog_SS{1060};
constexpr KAMOLogMessage<const char*, const char*> KAMOParser_BadTables_SS{1061};
constexpr KAMOLogMessage<const char*, const char*> KAMOParser_ParseStopped_SS{1062};
constexpr KAMOLogMessage<int, int, int, const char*> KAMOJsonParser_DecodeFailed_DDDS{1063};
constexpr KAMOLogMessage<const char*> KAMOJsonParser_EncodeFailed_S{1064};
constexpr KAMOLogMessage<const char*, int, int, const char*> KAMOXmlParser_ParseFailed_SDDS{1065};
constexpr KAMOLogMessage<const char*, const char*> KAMOXmlParser_Refused_SS{1066};
constexpr KAMOLogMessage<int> KAMOBox2D_NotFinite_D{1070};
constexpr KAMOLogMessage<const char*> KAMOBox2DBody_BadShape_S{1071};
constexpr KAMOLogMessage<const char*> KAMOBox2DWorld_JointRefused_S{1072};
constexpr KAMOLogMessage<const char*, const char*, double> KAMOBox2D_BadValue_SSF{1073};
constexpr KAMOLogMessage<double, double> KAMOBox2D_InvertedLimits_FF{1074};
constexpr KAMOLogMessage<double, double> KAMOBox2DBody_BadInertia_FF{1075};
constexpr KAMOLogMessage<> KAMOBox2DArbiter_NoContact{1076};
constexpr KAMOLogMessage<double> KAMOStream_TooManyValues_F{1050};
constexpr KAMOLogMessage<const char*> KAMOStream_WouldLoop_S{1051};
constexpr KAMOLogMessage<double> KAMOStream_ReadRefused_F{1052};
constexpr KAMOLogMessage<double, double> KAMOMemStream_ReserveRefused_FF{1053};
constexpr KAMOLogMessage<double, double, double> KAMOGridSpace_SizeRefused_FFF{1100};
constexpr KAMOLogMessage<double> KAMOGrid_NoMemory_F{1101};
constexpr KAMOLogMessage<const char*> KAMOGrid_BadTileData_S{1102};
constexpr KAMOLogMessage<const char*> KAMOFont_LoadError_S{1130};
constexpr KAMOLogMessage<const char*> KAMOFont_BMFontUnreadable_S{1131};
constexpr KAMOLogMessage<const char*, int, const char*> KAMOFont_BMFontBadLine_SDS{1132};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOFont_BMFontPageRefused_SSS{1133};
constexpr KAMOLogMessage<int> KAMODebugLines_NoSuchStyle_D{1150};
constexpr KAMOLogMessage<> KAMOScissorRect_CycleRefused{1151};
constexpr KAMOLogMessage<double, int> KAMOPartition_NoSuchLevel_FD{1180};
constexpr KAMOLogMessage<double, double> KAMOPartition_LevelRefused_FF{1181};
constexpr KAMOLogMessage<double, int> KAMOPartition_TooManyLevels_FD{1182};
constexpr KAMOLogMessage<> KAMOGridDeck2D_CycleRefused{1210};
constexpr KAMOLogMessage<double> KAMOGridFancy_PaletteRefused_F{1211};
constexpr KAMOLogMessage<double, const char*> KAMOVecPathGraph_NodesRefused_FS{1212};
constexpr KAMOLogMessage<double, double, const char*> KAMOPathTerrainDeck_ReserveRefused_FFS{1213};
constexpr KAMOLogMessage<int, int, const char*> KAMOPathFinder_NoSearch_DDS{1214};
constexpr KAMOLogMessage<int, const char*> KAMOFrameBufferTexture_BadFormat_DS{1190};
constexpr KAMOLogMessage<int, int, int, int, int> KAMOFrameBufferTexture_Incomplete_DDDDD{1191};
constexpr KAMOLogMessage<double> KAMOVertexBuffer_ReserveRefused_F{1192};
constexpr KAMOLogMessage<double> KAMOIndexBuffer_ReserveRefused_F{1193};
constexpr KAMOLogMessage<const char*, double, const char*> KAMOParticle_ValueRefused_SFS{1230};
constexpr KAMOLogMessage<const char*, double, double, const char*> KAMOParticle_ValueClamped_SFFS{1231};
constexpr KAMOLogMessage<int> KAMOParticleScript_NoSpriteRegister_D{1232};
constexpr KAMOLogMessage<const char*, double, double> KAMOParticleScript_EmptyRange_SFF{1233};
constexpr KAMOLogMessage<int, int> KAMOParticleState_PluginSkipped_DD{1234};
constexpr KAMOLogMessage<const char*, const char*> KAMOParticlePexPlugin_Refused_SS{1270};
constexpr KAMOLogMessage<const char*, const char*, const char*> KAMOParticlePexPlugin_ValueRefused_SSS{1271};
constexpr KAMOLogMessage<const char*, const char*> KAMOParticleCallbackPlugin_CallbackFailed_SS{1272};
constexpr KAMOLogMessage<int> KAMOActionMgr_PassesCut_D{1280};
constexpr KAMOLogMessage<double> KAMOThrumSound_PositionRefused_F{1290};

// The per-context log: a table of messages by id with levels, the log
// output (standard output or a file a script opened), and the switch for
// the argument checking of every script-callable function.
class KAMOLogMgr : public KAMOGlobalClass<KAMOLogMgr, KAMOLuaObject> {
 public:
  // The values rise from NONE (0) to STATUS (3), and logLevel_ starts at STATUS, the highest of
  // them.
  enum Level : uint32_t { LOG_NONE = 0, LOG_ERROR = 1, LOG_WARNING = 2, LOG_STATUS = 3 };

  KAMOLogMgr();
  ~KAMOLogMgr() override;
  const char* ClassName() const override { return "KAMOLogMgr"; }
  KAMOLuaClass* GetClassObject() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  // Takes a va_list so the variadic arguments of kamo_log_id can be passed on. The caller must
  // have started the list, and its types must match the format stored under id, which is what the
  // typed message constants enforce.
  void WriteMessageV(KAMOLuaState* state, uint32_t id, va_list args);
  // In the format attribute, the format is parameter 2 and the variadic arguments start at 3,
  // because the implicit this counts as parameter 1. The compiler then checks every call against
  // its format string.
  void PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // An empty format removes the id. A built-in id only takes a format whose
  // conversions match its arguments; false when refused.
  bool SetMessage(uint32_t id, uint32_t level, const char* format);
  void RegisterDefaultMessages();

  bool IsArgumentCheckingEnabled() const { return argumentChecking_; }
  void SetArgumentCheckingEnabled(bool enabled) { argumentChecking_ = enabled; }
  uint32_t GetLogLevel() const { return logLevel_; }
  void SetLogLevel(uint32_t level) { logLevel_ = level; }
  // Null stands for standard output; kamo_fprintf treats a null file the same way, so this value
  // can be passed straight to it.
  RKVfsFile* Output() const { return output_; }
  // The log output becomes the file, written anew; on failure it stays as it is.
  bool OpenOutputFile(const char* path);
  // The log output goes back to standard output.
  void CloseOutput();

 private:
  // The format is held as a std::string, so the table keeps its own copy rather than the pointer
  // given to SetMessage.
  struct Message {
    uint32_t level;
    std::string format;
  };

  // Script-callable functions following the Lua C convention: each takes the state and returns the
  // number of results it pushed.
  static int _closeFile(lua_State* L);
  static int _isDebugBuild(lua_State* L);
  static int _log(lua_State* L);
  static int _openFile(lua_State* L);
  static int _registerLogMessage(lua_State* L);
  static int _setLogLevel(lua_State* L);
  static int _setTypeCheckLuaParams(lua_State* L);

  // A std::map holds at most one entry per id, so an id has a single level and format at a time.
  std::map<uint32_t, Message> messages_;
  uint32_t logLevel_ = LOG_STATUS;
  // Null while the log goes to standard output.
  RKVfsFile* output_ = nullptr;
  bool ownsOutput_ = false;
  // Argument checking is on unless a script or caller turns it off.
  bool argumentChecking_ = true;
};

// Logs a message through the current context's log manager (nothing without
// one). Pass the script state when called from a script function: the message
// is then framed and followed by the script's traceback.
void kamo_log_id(KAMOLuaState* state, uint32_t id, ...);

// An identity alias. Writing parameters as KAMOLogArg<Args>::type makes them non-deduced, so their
// types come only from the message constant, and each argument is converted to them. For example,
// a float becomes a double, and a size_t becomes an int for KAMO_IndexOutOfRange_DDD.
template <typename T>
struct KAMOLogArg {
  using type = T;
};

// After conversion every argument already has its declared type, so the default promotions in the
// variadic call leave ints as ints and doubles as doubles, which is what the stored format reads.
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
