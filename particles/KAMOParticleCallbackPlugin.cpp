/*
 * Lets a particle plug-in's init and render steps run either native function pointers or script
 * functions, with a native one used in place of the script one when both are set. For a script
 * function, CallScript copies the particle's first four registers and the plug-in's registers into
 * two Lua arrays and makes a protected call inside kamo_script_call. On success it copies back any
 * numbers left in the arrays and hands the results to a reader supplied by each operation;
 * OnRender's reader fills the sprite. Scripts set the functions with setCallbacks and the register
 * count with setSize.
 */
#include "particles/KAMOParticleCallbackPlugin.h"

#include "particles/KAMOParticleSystem.h"
#include "script/KAMOLibraryScope.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "script/KAMOScriptCall.h"

namespace {

// Builds a new array table on the stack top holding the values at keys 1 to count; a count of 0
// gives an empty table.
void pushArray(lua_State* L, const float* values, int count) {
  lua_createtable(L, count, 0);
  for (int i = 0; i < count; ++i) {
    lua_pushnumber(L, values[i]);
    lua_rawseti(L, -2, i + 1);
  }
}

// Numbers the script left in the array replace the values; anything else
// leaves them as they were.
void takeArray(lua_State* L, int index, float* values, int count) {
  // Reads go through rawgeti, so a metatable on the array is not consulted, and each value is
  // popped again so the stack ends as it began.
  for (int i = 0; i < count; ++i) {
    lua_rawgeti(L, index, i + 1);
    if (lua_type(L, -1) == LUA_TNUMBER) values[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

}  // namespace

void KAMOParticleCallbackPlugin::SetNativeCallbacks(InitCallback init, RenderCallback render) {
  init_ = init;
  render_ = render;
}

void KAMOParticleCallbackPlugin::SetRegisterCount(double count, KAMOLuaState* state) {
  constexpr double kMost = KAMOParticleSystem::kMaxUserRegisters;
  // The negated test also catches NaN: 40 is cut to the maximum, while -3 and NaN both fall to 0,
  // since NaN compares false with kMost.
  if (!(count >= 0.0 && count <= kMost)) {
    double clamped = count > kMost ? kMost : 0.0;
    kamo_log(state, KAMOParticle_ValueClamped_SFFS, "setSize", count, clamped,
             "a plug-in uses from none to all of a particle's user registers");
    count = clamped;
  }
  // A fraction is truncated here, so a count of 2.7 keeps 2 registers.
  SetSize(static_cast<int32_t>(count));
}

template <typename PushExtra, typename TakeResults>
void KAMOParticleCallbackPlugin::CallScript(KAMOLuaStrongRef& function, const char* what, float* particleRegisters,
                                            float* pluginRegisters, int extraCount, PushExtra pushExtra,
                                            int resultCount, TakeResults takeResults) {
  kamo_script_call([&](KAMOLuaState& state) {
    lua_State* L = state;
    // Every exit sets the stack back to this height.
    int top = lua_gettop(L);
    if (!function.PushTo(state)) {
      lua_settop(L, top);
      return;
    }
    int size = GetSize();
    // From top+1 the stack holds the function, the particle array (x, y, dx, dy) and the plug-in
    // array, then copies of all three that the call consumes, so results start at top+4.
    pushArray(L, particleRegisters, static_cast<int>(KAMOParticlePlugin::kPluginRegisterBase));
    pushArray(L, pluginRegisters, size);
    // The arrays stay below the call so they can be read back afterwards.
    lua_pushvalue(L, top + 1);
    lua_pushvalue(L, top + 2);
    lua_pushvalue(L, top + 3);
    pushExtra(state);
    // A protected call: an error must not unwind through the particle walk.
    KAMOLibraryScope::Suspend scriptRuns;
    // resultCount fixes how many results stay: Lua pads missing ones with nil and drops extras, so
    // the reader always finds exactly that many slots from top+4.
    if (lua_pcall(L, 2 + extraCount, resultCount, 0) != 0) {
      const char* message = lua_tostring(L, -1);
      // Nothing is copied back on failure, so the native registers keep their values from before
      // the call.
      kamo_log(&state, KAMOParticleCallbackPlugin_CallbackFailed_SS, what, message ? message : "(no message)");
      lua_settop(L, top);
      return;
    }
    takeArray(L, top + 2, particleRegisters, static_cast<int>(KAMOParticlePlugin::kPluginRegisterBase));
    takeArray(L, top + 3, pluginRegisters, size);
    takeResults(state, top + 4);
    lua_settop(L, top);
  });
}

// A native init callback wins; with neither kind set the registers are left as they were.
void KAMOParticleCallbackPlugin::OnInit(float* particleRegisters, float* pluginRegisters) {
  if (init_) {
    init_(particleRegisters, pluginRegisters);
    return;
  }
  if (scriptInit_.IsEmpty()) return;
  CallScript(
      scriptInit_, "init", particleRegisters, pluginRegisters, 0, [](KAMOLuaState&) {}, 0, [](KAMOLuaState&, int) {});
}

void KAMOParticleCallbackPlugin::OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite,
                                          float t0, float t1, float term) {
  if (render_) {
    render_(particleRegisters, pluginRegisters, &sprite, t0, t1, term);
    return;
  }
  if (scriptRender_.IsEmpty()) return;
  // The script returns x, y, rotation, x scale, y scale, red, green, blue,
  // alpha and deck index; missing results keep the sprite's defaults.
  CallScript(
      scriptRender_, "render", particleRegisters, pluginRegisters, 3,
      [&](KAMOLuaState& state) {
        // The extra arguments follow the two arrays, so the script sees particle, plugin, t0, t1,
        // term.
        state.PushFloat(t0);
        state.PushFloat(t1);
        state.PushFloat(term);
      },
      10,
      [&](KAMOLuaState& state, int first) {
        // Results that are not numbers, the nil padding included, leave their field unchanged.
        float* fields[] = {&sprite.x,   &sprite.y,     &sprite.rotation, &sprite.xScale, &sprite.yScale,
                           &sprite.red, &sprite.green, &sprite.blue,     &sprite.alpha};
        for (int i = 0; i < 9; ++i) {
          if (lua_type(state, first + i) == LUA_TNUMBER)
            *fields[i] = static_cast<float>(lua_tonumber(state, first + i));
        }
        if (lua_type(state, first + 9) == LUA_TNUMBER) {
          double index = lua_tonumber(state, first + 9);
          // Only values that fit uint32_t are cast, so a negative or huge index is ignored and 3.9
          // becomes 3.
          if (index >= 0.0 && index <= 4294967295.0) sprite.deckIndex = static_cast<uint32_t>(index);
        }
      });
}

void KAMOParticleCallbackPlugin::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOParticlePlugin::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setCallbacks", &_setCallbacks},
      {"setSize", &_setSize},
      {nullptr, nullptr},
  };
  // With no library name luaL_register adds these to the table on the stack top, after the base
  // class's methods.
  luaL_register(state, nullptr, methods);
}

// setCallbacks(onInit, onRender): onInit(particle, plugin) and
// onRender(particle, plugin, t0, t1, term) -> sprite values; nil for none
int KAMOParticleCallbackPlugin::_setCallbacks(lua_State* L) {
  // Any argument that is not a function, nil included, clears that callback.
  KAMO_LUA_SETUP(KAMOParticleCallbackPlugin, "U")
  if (lua_isfunction(L, 2)) {
    self->scriptInit_.Assign(state, 2);
  } else {
    self->scriptInit_.Reset();
  }
  if (lua_isfunction(L, 3)) {
    self->scriptRender_.Assign(state, 3);
  } else {
    self->scriptRender_.Reset();
  }
  return 0;
}

// setSize(count): the plug-in registers each particle keeps for it
int KAMOParticleCallbackPlugin::_setSize(lua_State* L) {
  // A missing count reads as 0, which leaves the plug-in with no registers.
  KAMO_LUA_SETUP(KAMOParticleCallbackPlugin, "UN")
  self->SetRegisterCount(state.GetDouble(2, 0.0), &state);
  return 0;
}
