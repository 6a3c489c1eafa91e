// The smallest shader program for vertex preset 0 (position at location 0,
// colour at 1): the flat colour of the tests that draw through the device
// directly and of the test renderable's rectangle.
#pragma once
#include <cstdint>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"
#include "gfx/RGL.h"

class KAMOTestFlatShader : public KAMOShader {
 public:
  KAMOTestFlatShader() { Reload(); }
  ~KAMOTestFlatShader() override { Clear(); }

 protected:
  void OnCreate() override {
    uint32_t vertex = compile(RGL_VERTEX_SHADER,
                              "#version 120\n"
                              "attribute vec4 position; attribute vec4 color; varying vec4 tint;\n"
                              "void main() { gl_Position = position; tint = color; }\n");
    uint32_t fragment = compile(RGL_FRAGMENT_SHADER,
                                "#version 120\n"
                                "varying vec4 tint; void main() { gl_FragColor = tint; }\n");
    program_ = rglCreateProgram();
    rglAttachShader(program_, vertex);
    rglAttachShader(program_, fragment);
    // Locations are bound before linking because a binding only takes effect at link time.
    // Locations 0 and 1 match vertex preset 0's position and colour.
    rglBindAttribLocation(program_, 0, "position");
    rglBindAttribLocation(program_, 1, "color");
    rglLinkProgram(program_);
    // Attached shaders can be deleted at once because the program keeps them alive. Compile errors
    // are not checked here; they show up as a failed link.
    rglDeleteShader(vertex);
    rglDeleteShader(fragment);
    int32_t linked = 0;
    rglGetProgramiv(program_, RGL_LINK_STATUS, &linked);
    // IsValid returns this flag, so a program that failed to link counts as invalid.
    linked_ = linked != 0;
  }
  void OnBind() override { rglUseProgram(program_); }
  bool IsValid() override { return linked_; }
  void OnDestroy() override {
    KAMOGfxDevice* device = KAMOGfxDevice::Get();
    // Deletion is queued on the device rather than done here. Nothing is queued when there is no
    // device or when program_ is 0.
    if (device && program_) device->PushDeleter(KAMOGfxDevice::DELETE_PROGRAM, program_);
  }
  void OnInvalidate() override {
    // The program name is dropped without being deleted, so a later OnDestroy queues nothing.
    program_ = 0;
    linked_ = false;
  }

 private:
  static uint32_t compile(uint32_t type, const char* source) {
    uint32_t shader = rglCreateShader(type);
    rglShaderSource(shader, 1, &source, nullptr);
    rglCompileShader(shader);
    return shader;
  }
  uint32_t program_ = 0;
  bool linked_ = false;
};
