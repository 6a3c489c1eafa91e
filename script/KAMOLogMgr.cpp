/*
 * Keeps the log messages by id, each with a level and a printf format, and writes them to standard
 * output or to a file a script opened. The built-in table gives the engine's messages their ids,
 * levels and formats. RegisterDefaultMessages installs them through SetMessage, and
 * RegisterClassTable gives scripts their ids as named constants. kamo_log_id passes a native
 * caller's variadic arguments straight to WriteMessageV, so a built-in format may be replaced only
 * by one whose conversions take the same argument types.
 */
#include "script/KAMOLogMgr.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "script/KAMOLuaClass.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

namespace {

// Marks an entry without an explicit id; as a result UINT32_MAX cannot be written as an explicit
// id.
constexpr uint32_t kFollowingId = UINT32_MAX;

struct DefaultMessage {
  const char* constant;  // null for the id scripts get no constant for
  uint32_t level;
  const char* format;
  // The id, where it does not follow the previous entry's: each subsystem
  // numbers its messages from its own start. The engine's messages beyond
  // the first 22 start at 1000, so scripts keep the small ids for their own.
  uint32_t id = kFollowingId;
};

// Ids follow from the order: the first 22 entries take 0 to 21, the unnamed "Couldn't open file"
// entry being 2 and the non-power-of-two texture warning 21. The deserializer entry restarts at
// 1022, and the entries after it take 1023, 1024 and so on until the next explicit id. Explicit
// ids need not rise: the frame-buffer entries from 1190 come after those from 1210.
const DefaultMessage kDefaultMessages[] = {
    {"KAMO_BadCast_DS", 1, "Bad cast at position %d: unexpected '%s'"},
    {"KAMO_FileNotFound_S", 1, "File not found: %s"},
    {nullptr, 1, "Couldn't open file: '%s'"},
    {"KAMO_FunctionDeprecated_S", 2, "WARNING: Function '%s' has been deprecated."},
    {"KAMO_IndexNoReserved", 1, "Nothing reserved"},
    {"KAMO_IndexOutOfRange_DDD", 1, "Index %d is out of acceptable range [%d, %d]"},
    {"KAMO_NewIsUnsupported", 1,
     "Method 'new' is unsupported. Instances of this class are created by the engine or through another interface."},
    {"KAMO_ParamTypeMismatch", 1, "Param type mismatch: check function call"},
    {"KAMO_ParamTypeMismatch_DSS", 1, "Param type mismatch at position %d: expected a '%s' but got a '%s'"},
    {"KAMOAction_Profile_PSFF", 3, "KAMOAction::Update(%p: %s [%s]) step %.2f ms took %.2f ms"},
    {"KAMOBox2DBody_InvalidVertexCount_D", 1,
     "BOX2D ERROR: Vertex count %d is invalid (less than 3 or greater than max)"},
    {"KAMOBox2DBody_MissingInstance", 1, "BOX2D ERROR: Attempt to access missing Box2D body instance"},
    {"KAMOBox2DFixture_MissingInstance", 1, "BOX2D ERROR: Attempt to access missing Box2D fixture instance"},
    {"KAMOBox2DJoint_MissingInstance", 1, "BOX2D ERROR: Attempt to access missing Box2D joint instance"},
    {"KAMOBox2DWorld_IsLocked", 1, "BOX2D ERROR: Attempt to perform illegal operation during collision update"},
    {"KAMOGfxDevice_OpenGLError_S", 1, "OPENGL ERROR: %s"},
    {"KAMOGfxResource_MissingDevice", 1, "Unable to bind graphics resource - missing graphics device"},
    {"KAMONode_AttributeNotFound", 1, "No such attribute"},
    {"KAMOShader_ShaderInfoLog_S", 1, "%s"},
    {"KAMOTexture_MemoryUse_SDFS", 3, "TEXTURE: '%s' %10lu = %6.2fMB < %s"},
    {"KAMOTexture_NoFramebuffer", 1, "TEXTURE: OpenGL framebuffer object is unsupported on this device"},
    {"KAMOTexture_NonPowerOfTwo_SDD", 2, "TEXTURE: '%s' is not a power of two (w:%d, h:%d)"},
    {"KAMODeserializer_LoadFailed_SS", 1, "DESERIALIZER: could not load '%s': %s", 1022},
    {"KAMOSerializer_ValueLeftOut_S", 2, "SERIALIZER: left out a value that cannot be saved: %s"},
    {"KAMOSerializer_BadClassName_SS", 2, "SERIALIZER: class name '%s' is not a script name; saved as '%s'"},
    {"KAMOSerializer_NothingWritten_S", 1, "SERIALIZER: wrote nothing: %s"},
    {"KAMOGfxDevice_PrimitiveTooLong_DD", 1,
     "GFX: a primitive of more than %d bytes does not fit the %d-byte vertex buffer; not drawn"},
    {"KAMOImage_ReadError_SS", 1, "IMAGE: could not read '%s': %s"},
    {"KAMOImage_WriteError_SS", 1, "IMAGE: could not write '%s': %s"},
    {"KAMOImage_SizeRefused_SFF", 1,
     "IMAGE: %s: size %.0f x %.0f refused (sides up to 16384 pixels, 67108864 pixels in all)"},
    {"KAMOImage_BadFormat_DD", 1, "IMAGE: no colour format %d with pixel format %d"},
    {"KAMODataBuffer_ConversionFailed_SS", 1, "DATABUFFER: %s failed, nothing changed: %s"},
    {"KAMODataBuffer_LoadFailed_SS", 1, "DATABUFFER: could not load '%s': %s"},
    {"KAMODataBuffer_SaveFailed_SS", 1, "DATABUFFER: could not save '%s': %s"},
    {"KAMOFileSystem_CopyRefused_SSS", 1, "FILESYSTEM: copy of '%s' to '%s' refused: %s"},
    {"KAMOTexture_DataDropped_SS", 1, "TEXTURE: PowerVR data of '%s' dropped: %s"},
    {"KAMO_PathRefused_S", 1, "File name refused: '%s' holds a zero byte", 1040},
    {"KAMOFileSystem_RenameRefused_SSS", 1, "FILESYSTEM: rename of '%s' to '%s' refused: %s"},
    {"KAMOLuaRuntime_NativeOutOfMemory_SS", 1, "LUA: %s failed: %s; answered nil", 1048},
    {"KAMOTextBundle_BadCatalog_SS", 1, "TEXTBUNDLE: '%s' is not a usable message catalogue: %s", 1060},
    {"KAMOParser_BadTables_SS", 1, "PARSER: grammar tables '%s' refused: %s"},
    {"KAMOParser_ParseStopped_SS", 1, "PARSER: parse of %s stopped: %s"},
    {"KAMOJsonParser_DecodeFailed_DDDS", 1, "JSON: text of %d bytes rejected at line %d, column %d: %s"},
    {"KAMOJsonParser_EncodeFailed_S", 1, "JSON: table not written: %s"},
    {"KAMOXmlParser_ParseFailed_SDDS", 1, "XML: %s: parse error at row %d, column %d: %s"},
    {"KAMOXmlParser_Refused_SS", 1, "XML: %s refused: %s"},
    {"KAMOBox2D_NotFinite_D", 1, "BOX2D ERROR: Argument %d is not a finite number", 1070},
    {"KAMOBox2DBody_BadShape_S", 1, "BOX2D ERROR: Shape refused: %s"},
    {"KAMOBox2DWorld_JointRefused_S", 1, "BOX2D ERROR: Joint refused: %s"},
    {"KAMOBox2D_BadValue_SSF", 1, "BOX2D ERROR: %s must be %s, got %g"},
    {"KAMOBox2D_InvertedLimits_FF", 1, "BOX2D ERROR: Limits refused: the lower limit %g is above the upper limit %g"},
    {"KAMOBox2DBody_BadInertia_FF", 1,
     "BOX2D ERROR: Mass data refused: the inertia %g must exceed mass x |centre|^2 = %g"},
    {"KAMOBox2DArbiter_NoContact", 1, "BOX2D ERROR: The contact is usable only inside its collision handler"},
    {"KAMOStream_TooManyValues_F", 1, "STREAM: %.0f values asked for, more than a script stack holds; nothing was read",
     1050},
    {"KAMOStream_WouldLoop_S", 1, "STREAM: %s refused: the stream would read from or write to itself"},
    {"KAMOStream_ReadRefused_F", 1, "STREAM: read refused: the stream holds more than %.0f bytes; nothing returned"},
    {"KAMOMemStream_ReserveRefused_FF", 1, "STREAM: memory stream of %.0f bytes refused: more than %.0f"},
    {"KAMOGridSpace_SizeRefused_FFF", 1,
     "GRID: a size of %.0f x %.0f cells refused (at most %.0f cells, each side at most 2147483647)", 1100},
    {"KAMOGrid_NoMemory_F", 1, "GRID: no memory for %.0f tiles; the grid is left without cells"},
    {"KAMOGrid_BadTileData_S", 1, "GRID: the tile data \"mData\" cannot be read (%s); the tiles are left 0"},
    {"KAMOFont_LoadError_S", 1, "Error loading font: %s", 1130},
    {"KAMOFont_BMFontUnreadable_S", 1, "FONT: could not read the BMFont description '%s'"},
    {"KAMOFont_BMFontBadLine_SDS", 1, "FONT: %s, line %d: %s; the line is skipped"},
    {"KAMOFont_BMFontPageRefused_SSS", 1, "FONT: %s: page file '%s' refused: %s"},
    {"KAMODebugLines_NoSuchStyle_D", 1, "DEBUGLINES: no line style %d (styles 0 to 6)", 1150},
    {"KAMOScissorRect_CycleRefused", 1,
     "SCISSOR: a scissor rect cannot be clipped by itself or by a rect it clips; parent not set"},
    {"KAMOPartition_NoSuchLevel_FD", 1, "PARTITION: no level %.0f (levels 1 to %d); setLevel ignored", 1180},
    {"KAMOPartition_LevelRefused_FF", 1,
     "PARTITION: a level of %.0f x %.0f cells does not fit in 32 bits or in memory; setLevel ignored"},
    {"KAMOPartition_TooManyLevels_FD", 1, "PARTITION: %.0f levels refused (at most %d); reserveLevels ignored"},
    {"KAMOGridDeck2D_CycleRefused", 1,
     "GRIDDECK: a grid deck cannot draw through itself or through a deck that draws through it; source deck not set",
     1210},
    {"KAMOGridFancy_PaletteRefused_F", 1, "GRID: palette index %.0f refused (a palette holds at most 65536 colours)"},
    {"KAMOVecPathGraph_NodesRefused_FS", 1, "PATHGRAPH: %.0f nodes refused: %s"},
    {"KAMOPathTerrainDeck_ReserveRefused_FFS", 1,
     "PATHTERRAIN: %.0f entries of %.0f components refused: %s; the terrain deck is left empty"},
    {"KAMOPathFinder_NoSearch_DDS", 1, "PATHFINDER: no path from node %d to node %d: %s"},
    {"KAMOFrameBufferTexture_BadFormat_DS", 1, "TEXTURE: %d is not a %s render-buffer format; init refused", 1190},
    {"KAMOFrameBufferTexture_Incomplete_DDDDD", 1,
     "TEXTURE: a %dx%d frame buffer with colour format %d, depth format %d and stencil format %d cannot be completed "
     "on this device"},
    {"KAMOVertexBuffer_ReserveRefused_F", 1, "VERTEXBUFFER: %.0f bytes cannot be reserved; nothing reserved"},
    {"KAMOIndexBuffer_ReserveRefused_F", 1, "INDEXBUFFER: %.0f indices cannot be reserved; nothing reserved"},
    {"KAMOParticle_ValueRefused_SFS", 1, "PARTICLES: %s: %.15g refused: %s", 1230},
    {"KAMOParticle_ValueClamped_SFFS", 1, "PARTICLES: %s: %.15g clamped to %.15g: %s"},
    {"KAMOParticleScript_NoSpriteRegister_D", 1,
     "PARTICLESCRIPT: sprite register %d does not exist (registers 0 to 10); the operand names none"},
    {"KAMOParticleScript_EmptyRange_SFF", 1, "PARTICLESCRIPT: %s over the empty range %g to %g gives its lower end"},
    {"KAMOParticleState_PluginSkipped_DD", 1,
     "PARTICLES: a plug-in using %d registers from register 4 is skipped on particles of %d registers"},
    {"KAMOParticlePexPlugin_Refused_SS", 1, "PARTICLEPEX: %s refused: %s; nothing loaded", 1270},
    {"KAMOParticlePexPlugin_ValueRefused_SSS", 1, "PARTICLEPEX: %s: %s refused: %s"},
    {"KAMOParticleCallbackPlugin_CallbackFailed_SS", 1,
     "PARTICLECALLBACK: the %s callback failed: %s; the particle keeps its values"},
    {"KAMOActionMgr_PassesCut_D", 1,
     "ACTIONMGR: actions kept starting each other; the update stopped after %d passes, the rest wait for the next "
     "update",
     1280},
    {"KAMOThrumSound_PositionRefused_F", 1, "SOUND: position %g refused: not a finite number", 1290},
};

// The built-in messages by id.
const std::map<uint32_t, const DefaultMessage*>& defaultMessages() {
  static const std::map<uint32_t, const DefaultMessage*> byId = [] {
    std::map<uint32_t, const DefaultMessage*> map;
    uint32_t next = 0;
    for (const DefaultMessage& message : kDefaultMessages) {
      uint32_t id = message.id == kFollowingId ? next : message.id;
      // An entry that repeats an id already taken replaces the earlier one in the map.
      map[id] = &message;
      // Counting continues from the id just used, explicit or not.
      next = id + 1;
    }
    return map;
  }();
  return byId;
}

const DefaultMessage* findDefaultMessage(uint32_t id) {
  auto found = defaultMessages().find(id);
  // Null for an id with no built-in message, such as any id a script made up.
  return found == defaultMessages().end() ? nullptr : found->second;
}

// The argument kinds a format consumes, one token per conversion (length
// modifier and class); "!" for a format no native call may ever use.
std::string conversionKinds(const char* format) {
  // Tokens end with a space. "Index %d is out of acceptable range [%d, %d]" gives "d d d ", and
  // "TEXTURE: '%s' %10lu = %6.2fMB < %s" gives "s lu f s "; text and widths do not matter, only
  // the order and types of the arguments.
  std::string kinds;
  for (const char* c = format; *c; ++c) {
    if (*c != '%') continue;
    // Steps past the "%"; a format ending in a lone "%" reaches the default case on the
    // terminating zero and gives "!".
    ++c;
    // "%%" prints a percent sign and takes no argument; the loop's increment skips the second "%".
    if (*c == '%') continue;
    while (*c && std::string("-+ #0").find(*c) != std::string::npos) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    // Flags and width were skipped just above and the precision is skipped here, since none of
    // them changes the type of the argument read.
    if (*c == '.') {
      ++c;
      while (*c >= '0' && *c <= '9') ++c;
    }
    // A "*" width or precision reads an extra int from the arguments, so the format is refused,
    // whether the star comes before or after the ".".
    if (*c == '*') return "!";
    // The length modifier is kept in the token, since "%ld" reads a long where "%d" reads an int.
    std::string length;
    while (*c && std::string("hlLqjzt").find(*c) != std::string::npos) length += *c++;
    switch (*c) {
      // "%c" reads an int, like "%d" and "%i", so all three share a token.
      case 'd':
      case 'i':
      case 'c':
        kinds += length + "d ";
        break;
      // The unsigned conversions share one token, so "%x" may replace "%u" but "%d" may not.
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        kinds += length + "u ";
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        kinds += length + "f ";
        break;
      case 's':
        kinds += length + "s ";
        break;
      case 'p':
        kinds += "p ";
        break;
      default:
        return "!";  // %n, unknown or cut-off conversions
    }
    if (!*c) break;
  }
  // A format without conversions gives an empty string, so a built-in without arguments can only
  // be replaced by one that also takes none.
  return kinds;
}

}  // namespace

// Output starts on standard output, which the manager does not own.
KAMOLogMgr::KAMOLogMgr() : output_(rk_stdout) {}

KAMOLogMgr::~KAMOLogMgr() {
  CloseOutput();
  messages_.clear();
}

KAMOLuaClass* KAMOLogMgr::GetClassObject() { return KAMOContextGlobals::Affirm<KAMOLuaSingletonClass<KAMOLogMgr>>(); }

void KAMOLogMgr::CloseOutput() {
  // Only a file this manager opened is closed; standard output never is.
  if (ownsOutput_) rk_fclose(output_);
  output_ = rk_stdout;
  ownsOutput_ = false;
}

void KAMOLogMgr::WriteMessageV(KAMOLuaState* state, uint32_t id, va_list args) {
  // LOG_NONE silences every message, whatever its level.
  if (logLevel_ == LOG_NONE) return;
  auto found = messages_.find(id);
  // A removed or unknown id prints nothing. Otherwise a message prints only when its level is at
  // most the current level, so a level 3 message needs a level of 3 or more.
  if (found == messages_.end() || found->second.level > logLevel_) return;
  // With a state, the message is set off by a rule of 64 dashes and followed by the script's stack
  // trace.
  if (state) rk_fprintf(output_, "%s\n", std::string(64, '-').c_str());
  // The arguments are read by this format, which SetMessage keeps to the argument types of the
  // built-in one for built-in ids.
  rk_vfprintf(output_, found->second.format.c_str(), args);
  rk_fprintf(output_, "\n");
  if (state) {
    std::string trace = state->BuildStackTrace(0);
    // Written with rk_fwrite so that any "%" in the trace is printed as it is instead of being
    // read as a conversion.
    rk_fwrite(trace.data(), 1, trace.size(), output_);
    rk_fprintf(output_, "\n");
  }
  // Flushed after each message so it reaches the file at once.
  rk_fflush(output_);
}

void KAMOLogMgr::PrintF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Unlike WriteMessageV, this ignores the log level and prints even under LOG_NONE.
  rk_vfprintf(output_, format, args);
  va_end(args);
}

bool KAMOLogMgr::SetMessage(uint32_t id, uint32_t level, const char* format) {
  // A null or empty format removes the message; removing an id that was never set still answers
  // true.
  if (!format || !*format) {
    messages_.erase(id);
    return true;
  }
  // Native code passes a built-in message exactly the arguments of its
  // original format; any other format could read them as the wrong types.
  const DefaultMessage* builtIn = findDefaultMessage(id);
  // Ids with no built-in message accept any format. Replacing "File not found: %s" with "Missing
  // %d" compares "s " with "d " and is refused.
  if (builtIn && conversionKinds(format) != conversionKinds(builtIn->format)) {
    return false;
  }
  // Replaces any earlier format and level for the id.
  messages_[id] = Message{level, format};
  return true;
}

void KAMOLogMgr::RegisterDefaultMessages() {
  // Every built-in passes its own check, and any earlier script replacement of a built-in is
  // overwritten.
  for (const auto& [id, message] : defaultMessages()) SetMessage(id, message->level, message->format);
}

void KAMOLogMgr::RegisterClassTable(KAMOLuaState& state) {
  // The class table must be on top; otherwise nothing is registered.
  if (!state.HoldsTableOrUserdata(-1)) return;
  state.SetFields(
      {{"LOG_NONE", LOG_NONE}, {"LOG_ERROR", LOG_ERROR}, {"LOG_WARNING", LOG_WARNING}, {"LOG_STATUS", LOG_STATUS}});
  // Each named built-in becomes a field holding its id; the entry with a null constant still gets
  // its message but no name.
  for (const auto& [id, message] : defaultMessages()) {
    if (!message->constant) continue;
    state.PushU32(id);
    lua_setfield(state, -2, message->constant);
  }
  static const luaL_Reg functions[] = {
      {"closeFile", &_closeFile},
      {"log", &_log},
      {"isDebugBuild", &_isDebugBuild},
      {"openFile", &_openFile},
      {"registerLogMessage", &_registerLogMessage},
      {"setLogLevel", &_setLogLevel},
      {"setTypeCheckLuaParams", &_setTypeCheckLuaParams},
      {nullptr, nullptr},
  };
  // With a null name, luaL_register adds the functions to the table on top.
  luaL_register(state, nullptr, functions);
}

bool KAMOLogMgr::OpenOutputFile(const char* path) {
  // The new file is opened before the old output is closed, so a failed open keeps the current
  // output.
  RKVfsFile* file = rk_fopen(path, "w");
  if (!file) return false;
  CloseOutput();
  output_ = file;
  ownsOutput_ = true;
  return true;
}

// closeFile(): the log output goes back to standard output.
int KAMOLogMgr::_closeFile(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLogMgr, "")
  self->CloseOutput();
  return 0;
}

// isDebugBuild() -> false
int KAMOLogMgr::_isDebugBuild(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushBoolean(false);
  return 1;
}

// log(text): writes the text, as it is, to standard output. Its argument is
// checked even while argument checking is off, as for openFile and
// registerLogMessage.
int KAMOLogMgr::_log(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  // Goes to standard output even when a log file is open, and lua_tolstring's length keeps any
  // zero bytes in the text.
  rk_fwrite(text, 1, length, rk_stdout);
  return 0;
}

// openFile(name): the log output becomes that file; a failure changes nothing.
int KAMOLogMgr::_openFile(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLogMgr, "")
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  // A null path and a failed open both leave the output as it was; this function reports neither.
  if (const char* path = state.GetPath(1, nullptr)) self->OpenOutputFile(path);
  return 0;
}

// registerLogMessage(id, format, level): adds, replaces or (empty format) removes.
int KAMOLogMgr::_registerLogMessage(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLogMgr, "")
  if (!state.VerifyParamTypes(1, "N", true)) return 0;
  // Ids are whole numbers that fit 32 bits; anything else would wrap onto,
  // and replace, some other message.
  double number = lua_tonumber(L, 1);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too;
  // 3.5, -1 and 4294967296 are refused as well.
  if (!(number >= 0.0 && number <= 4294967295.0 && number == std::floor(number))) {
    self->PrintF("registerLogMessage: the message id %.17g is not a whole number from 0 to 4294967295\n", number);
    return 0;
  }
  uint32_t id = static_cast<uint32_t>(number);
  // A missing format reads as empty, so registerLogMessage(id) removes the message.
  const char* format = state.GetCString(2, "");
  // The level defaults to LOG_STATUS when absent.
  if (!self->SetMessage(id, state.GetU32(3, LOG_STATUS), format)) {
    // SetMessage fails only for an id with a built-in message, so the lookup here is never null.
    self->PrintF("registerLogMessage: the format of message %u must take the same arguments as \"%s\"\n", id,
                 findDefaultMessage(id)->format);
  }
  return 0;
}

// setLogLevel(level): no argument means LOG_NONE.
int KAMOLogMgr::_setLogLevel(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLogMgr, "")
  self->SetLogLevel(state.GetU32(1, LOG_NONE));
  return 0;
}

// setTypeCheckLuaParams(flag): no argument turns checking off.
int KAMOLogMgr::_setTypeCheckLuaParams(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLogMgr, "")
  self->SetArgumentCheckingEnabled(state.GetBoolean(1, false));
  return 0;
}

void kamo_log_id(KAMOLuaState* state, uint32_t id, ...) {
  KAMOLogMgr* log = KAMOLogMgr::Get();
  if (!log) return;
  va_list args;
  va_start(args, id);
  // The native arguments go on unchanged to the message's current format.
  log->WriteMessageV(state, id, args);
  va_end(args);
}

bool kamo_check_index(uint32_t index, uint32_t size, KAMOLuaState* state) {
  // An empty range logs its own message, whatever the index.
  if (size == 0) {
    kamo_log(state, KAMO_IndexNoReserved);
    return false;
  }
  if (index < size) return true;
  // The index is zero-based but shown from 1: index 5 with size 3 logs "Index 6 is out of
  // acceptable range [1, 3]".
  kamo_log(state, KAMO_IndexOutOfRange_DDD, static_cast<int>(index + 1), 1, static_cast<int>(size));
  return false;
}

bool kamo_check_file_exists(const char* path, KAMOLuaState* state) {
  if (!path) return false;  // a refused name, logged already
  RKVfsStat st;
  // Only an existing entry that is not a directory counts; a directory is reported as not found.
  if (rk_stat(path, &st) == 0 && st.exists && !st.isDirectory) return true;
  // The message shows the absolute path, not the name as given.
  std::string absolute = RKVfsFileSystem::Get().GetAbsoluteFilePath(path);
  kamo_log(state, KAMO_FileNotFound_S, absolute.c_str());
  return false;
}

int kamo_fprintf(RKVfsFile* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A null file writes to standard output.
  int result = rk_vfprintf(file ? file : rk_stdout, format, args);
  va_end(args);
  return result;
}
