// The graphics device against the recording GL back end: no context needed.
// Each test runs in a process of its own.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOGfxResource.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/KAMOVertexFormat.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "gfx/RGLRecorder.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "tests/unit/UniqueTempPath.h"

namespace {

// A texture or shader that only records its binds.
class FakeTexture : public KAMOTextureBase {
 public:
  // Reload runs at construction. MakeClear exposes the protected Clear so a test can empty the
  // texture and see SetTexture refuse it.
  explicit FakeTexture(uint32_t name) : name_(name) { Reload(); }
  void MakeClear() { Clear(); }

 protected:
  // The bind shows up as a recorded rglBindTexture call, which the setter tests count.
  void OnBind() override { rglBindTexture(name_); }
  bool IsValid() override { return true; }

 private:
  uint32_t name_;
};

class FakeShader : public KAMOShader {
 public:
  explicit FakeShader(uint32_t name) : name_(name) { Reload(); }

 protected:
  void OnBind() override { rglUseProgram(name_); }
  bool IsValid() override { return true; }

 private:
  uint32_t name_;
};

class GfxDeviceTest : public ::testing::Test {
 protected:
  // The recorder is installed before the engine starts, so every GL call reaches it. The device
  // then reads its capabilities from the recorder and gets a 640 × 480 size, which the scissor
  // results depend on. Clearing the recorder last means each test sees only its own calls.
  void SetUp() override {
    RGLRecorder::Install(&gl);
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    device = KAMOGfxDevice::Get();
    ASSERT_NE(device, nullptr);
    device->DetectContext();
    device->SetSize(640, 480);
    device->ResetState();
    gl.Clear();
  }
  void TearDown() override {
    // The engine shuts down before the recorder is removed, so GL calls made during shutdown still
    // have a back end.
    baso_app_finalize();
    RGLRecorder::Install(nullptr);
  }

  // A unit square quad of preset 1.
  void quad(float x = 0.0f) {
    // Four corners, x from x to x + 1 and y from 0 to 1, with UVs covering the unit square.
    const float xy[8] = {x, 0, x + 1, 0, x + 1, 1, x, 1};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    device->WriteQuad(xy, uv);
  }
  void beginQuads() {
    device->SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
    device->SetPrimType(RGL_TRIANGLES);
  }
  // The vertices (or indices) of each draw call, in order.
  std::vector<int> drawCounts() {
    std::vector<int> counts;
    for (const auto& call : gl.Calls()) {
      // In the standard signatures, glDrawArrays takes (mode, first, count) and glDrawElements
      // takes (mode, count, type, indices), so the count sits at a different index in each.
      if (call.name == "glDrawArrays") counts.push_back(static_cast<int>(call.args[2]));
      if (call.name == "glDrawElements") counts.push_back(static_cast<int>(call.args[1]));
    }
    return counts;
  }
  // Runs a script on the engine's state.
  void script(const std::string& text) {
    // The length includes the terminating NUL.
    baso_run_data(text.c_str(), text.size() + 1, BASO_DATA_SOURCE, BASO_DATA_PLAIN);
  }
  // Opens a unique temporary log file through a script, runs the work, closes the log, then reads
  // the text and deletes the file.
  std::string logged(const std::function<void()>& work) {
    std::string path = kamo_unique_temp_path("gfx_device_log", ".txt");
    script("KAMOLogMgr.openFile('" + path + "')");
    work();
    script("KAMOLogMgr.closeFile()");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
  }

  RGLRecorder gl;
  KAMOGfxDevice* device = nullptr;
};

}  // namespace

// Each engine value maps through one table to a GL constant and a name. The error entries have
// names but map to 0. Values 74 and 169, and 0xFFFFFFFF, map to 0 with an empty name. Two engine
// values, 83 and 159, both map to GL_BYTE.
TEST(RglTest, EnumsMapThroughOneTable) {
  struct Case {
    uint32_t engine;
    uint32_t gl;
    const char* name;
  } cases[] = {
      {0, GL_DST_ALPHA, "GL_DST_ALPHA"},
      {2, GL_ONE, "GL_ONE"},
      {10, GL_ZERO, "GL_ZERO"},
      {15, GL_FUNC_SUBTRACT, "GL_FUNC_SUBTRACT"},
      {41, 0, "RGL_ERROR_NONE"},
      {45, 0, "RGL_ERROR_OTHER"},
      {57, GL_BLEND, "GL_BLEND"},
      {74, 0, ""},
      {83, GL_BYTE, "GL_BYTE"},
      {91, GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
      {109, GL_POINTS, "GL_POINTS"},
      {112, GL_TRIANGLES, "GL_TRIANGLES"},
      {127, GL_NEAREST_MIPMAP_NEAREST, "GL_NEAREST_MIPMAP_NEAREST"},
      {159, GL_BYTE, "GL_BYTE"},
      {161, GL_FLOAT, "GL_FLOAT"},
      {166, GL_UNSIGNED_SHORT, "GL_UNSIGNED_SHORT"},
      {168, GL_REPEAT, "GL_REPEAT"},
      {169, 0, ""},
      {0xFFFFFFFF, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rglMapEnum(c.engine), c.gl) << c.engine;
    EXPECT_STREQ(rglEnumName(c.engine), c.name) << c.engine;
  }
  EXPECT_STREQ(rglErrorName(RGL_ERROR_NONE), "RGL_ERROR_NONE");
  EXPECT_STREQ(rglErrorName(RGL_ERROR_INVALID_ENUM), "RGL_ERROR_INVALID_ENUM");
  // rglErrorName gives "" for RGL_ERROR_OTHER and for 12, even though rglEnumName names
  // RGL_ERROR_OTHER.
  EXPECT_STREQ(rglErrorName(RGL_ERROR_OTHER), "");
  EXPECT_STREQ(rglErrorName(12), "");
}

TEST(RglTest, DetectionReadsTheVersionText) {
  struct Case {
    const char* version;
    bool extension;
    uint32_t programmable, framebuffers, units;
  } cases[] = {
      {"OpenGL ES 2.0 build 1", false, 1, 1, 8},
      {"2.1.2 NVIDIA 310.19", true, 1, 1, 8},
      {"2.1.2 NVIDIA 310.19", false, 1, 0, 8},
      {"4.6.0 NVIDIA", false, 1, 1, 8},
      {"1.5", true, 0, 1, 0},
      {"", true, 0, 1, 8},
  };
  // From the table: a 2.1 desktop text reports framebuffers only when the extension is present,
  // while the ES 2.0 and 4.6 texts report them without it. "1.5" is neither programmable nor given
  // texture units. The maximum texture size is 4096 in every case.
  RGLRecorder gl;
  RGLRecorder::Install(&gl);
  for (const Case& c : cases) {
    gl.versionText = c.version;
    gl.framebufferExtension = c.extension;
    rglDetectContext();
    EXPECT_EQ(rglGetCap(RGL_CAP_PROGRAMMABLE), c.programmable) << c.version;
    EXPECT_EQ(rglGetCap(RGL_CAP_FRAMEBUFFERS), c.framebuffers) << c.version;
    EXPECT_EQ(rglGetCap(RGL_CAP_MAX_TEXTURE_UNITS), c.units) << c.version;
    EXPECT_EQ(rglGetCap(RGL_CAP_MAX_TEXTURE_SIZE), 4096u) << c.version;
  }
  EXPECT_EQ(rglGetCap(7), 0u);
  RGLRecorder::Install(nullptr);
}

TEST(RglTest, RecorderHandsOutNamesAndFailsAChosenCall) {
  RGLRecorder gl;
  RGLRecorder::Install(&gl);
  EXPECT_EQ(rglCreateTexture(), 1u);
  // Names are handed out as 1, 2, …. After this FailCall, the next creation still returns 2 and
  // the one after it fails with 0. The error is then reported once as out of memory and cleared by
  // that read.
  gl.FailCall("glGenTextures", 2, GL_OUT_OF_MEMORY);
  EXPECT_EQ(rglCreateTexture(), 2u);
  EXPECT_EQ(rglCreateTexture(), 0u);
  EXPECT_EQ(rglGetError(), uint32_t{RGL_ERROR_OUT_OF_MEMORY});
  EXPECT_EQ(rglGetError(), uint32_t{RGL_ERROR_NONE});
  EXPECT_EQ(rglCheckFramebufferStatus(RGL_FRAMEBUFFER), uint32_t{RGL_FRAMEBUFFER_COMPLETE});
  // Without a count, the next glCheckFramebufferStatus fails, and the status comes back as 0.
  gl.FailCall("glCheckFramebufferStatus");
  EXPECT_EQ(rglCheckFramebufferStatus(RGL_FRAMEBUFFER), 0u);
  // Uploads are always tightly packed.
  gl.Clear();
  // A 3 × 3 RGB row is 9 bytes, which GL's default 4-byte row alignment would pad. So
  // glPixelStorei with 1 is recorded before the upload, for two calls in all.
  rglTexSubImage2D(0, 0, 0, 3, 3, RGL_RGB, RGL_UNSIGNED_BYTE, nullptr);
  ASSERT_EQ(gl.Calls().size(), 2u);
  EXPECT_EQ(gl.Calls()[0].name, "glPixelStorei");
  EXPECT_EQ(gl.Calls()[0].args[1], 1.0);
  RGLRecorder::Install(nullptr);
}

TEST_F(GfxDeviceTest, DetectionFillsTheDevice) {
  EXPECT_TRUE(device->HasContext());
  EXPECT_TRUE(device->IsProgrammable());
  EXPECT_TRUE(device->IsFramebufferSupported());
  // The values come from the recorder's default version text: 8 texture units and a 4096 maximum
  // size.
  EXPECT_EQ(device->GetMaxTextureUnits(), 8u);
  EXPECT_EQ(device->GetMaxTextureSize(), 4096u);
}

TEST_F(GfxDeviceTest, SameStateQuadsBatchInFullBuffers) {
  // A quad is four vertices of 28 bytes and six indices.
  const uint32_t perCall = KAMOGfxDevice::BUFFER_SIZE / 112;
  for (uint32_t n : {1u, perCall - 1, perCall, perCall + 1, 2 * perCall + 7}) {
    gl.Clear();
    beginQuads();
    for (uint32_t i = 0; i < n; ++i) quad(static_cast<float>(i));
    device->Flush();
    std::vector<int> counts = drawCounts();
    EXPECT_EQ(counts.size(), (n + perCall - 1) / perCall) << n;
    EXPECT_EQ(gl.Count("glDrawArrays"), 0u) << n;
    int indices = 0;
    for (int count : counts) {
      EXPECT_LE(count, static_cast<int>(perCall * 6));
      indices += count;
    }
    EXPECT_EQ(indices, static_cast<int>(6 * n)) << n;
  }
  gl.Clear();
  beginQuads();
  for (uint32_t i = 0; i < perCall + 10; ++i) quad();
  device->Flush();
  // perCall + 10 quads give one full draw and a second with 10 × 6 = 60 indices.
  EXPECT_EQ(drawCounts(), (std::vector<int>{static_cast<int>(perCall * 6), 60}));
}

TEST_F(GfxDeviceTest, QuadsAndTrianglesShareOneIndexedBatch) {
  // Triangles written before and after quads keep their own vertices, in order.
  beginQuads();
  auto triangle = [&](float x) {
    device->BeginPrim();
    for (int i = 0; i < 3; ++i) {
      device->WriteVtx(x + static_cast<float>(i), 0);
      device->WriteUV(0, 0);
      device->WriteFinalColor4b();
    }
    device->EndPrim();
  };
  triangle(0);
  quad(10);
  triangle(20);
  quad(30);
  device->Flush();
  // 3 + 6 + 3 + 6 = 18 indices in one indexed draw, in the order written.
  ASSERT_EQ(drawCounts(), (std::vector<int>{18}));
  EXPECT_EQ(gl.Count("glDrawArrays"), 0u);
  // Triangles alone draw as arrays.
  gl.Clear();
  triangle(0);
  triangle(1);
  device->Flush();
  EXPECT_EQ(gl.Count("glDrawArrays"), 1u);
  // Without quads the two triangles draw once as arrays of 6 vertices.
  EXPECT_EQ(drawCounts(), (std::vector<int>{6}));
}

TEST_F(GfxDeviceTest, EverySetterCalledTwiceMakesOneGLCall) {
  FakeTexture texture(7);
  FakeShader shader(9);
  KAMOBlendMode subtract;
  subtract.SetBlendEquation(RGL_FUNC_SUBTRACT);
  RKMetaRect<float> scissor;
  scissor.Init(10, 20, 110, 220);
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* glCall;
  } cases[] = {
      {"blend", [&] { device->SetBlendMode(RGL_SRC_ALPHA, RGL_ONE); }, "glBlendFunc"},
      {"blend equation", [&] { device->SetBlendMode(subtract); }, "glBlendEquation"},
      {"cull", [&] { device->SetCullMode(RGL_BACK); }, "glCullFace"},
      {"depth func", [&] { device->SetDepthFunc(RGL_ALWAYS); }, "glDepthFunc"},
      {"depth mask", [&] { device->SetDepthMask(false); }, "glDepthMask"},
      {"pen width", [&] { device->SetPenWidth(2); }, "glLineWidth"},
      {"shader", [&] { device->SetShader(&shader); }, "glUseProgram"},
      {"vertex preset", [&] { device->SetVertexPreset(1); }, "glEnableVertexAttribArray"},
      {"texture", [&] { device->SetTexture(&texture); }, "glBindTexture"},
      {"scissor", [&] { device->SetScissorRect(scissor); }, "glScissor"},
  };
  // The first call must reach GL at least once. Repeating the same value must add no recorded call
  // at all.
  for (const Case& c : cases) {
    gl.Clear();
    c.set();
    uint32_t first = gl.Count(c.glCall);
    EXPECT_GE(first, 1u) << c.name;
    size_t callsAfterFirst = gl.Calls().size();
    c.set();
    EXPECT_EQ(gl.Calls().size(), callsAfterFirst) << c.name << "\n" << gl.Describe();
  }
  // The subtracting equation reached GL.
  device->ResetState();
  gl.Clear();
  KAMOBlendMode reverse;
  reverse.SetBlendEquation(RGL_FUNC_REVERSE_SUBTRACT);
  device->SetBlendMode(reverse);
  ASSERT_EQ(gl.Count("glBlendEquation"), 1u);
  EXPECT_EQ(gl.CallsNamed("glBlendEquation")[0].args[0], GL_FUNC_REVERSE_SUBTRACT);
}

TEST_F(GfxDeviceTest, ColoursTravelInVerticesButStateChangesSplitBatches) {
  FakeTexture a(1), b(2);
  FakeShader s1(3), s2(4);
  RKMetaRect<float> r1, r2;
  r1.Init(0, 0, 10, 10);
  r2.Init(0, 0, 20, 20);
  struct Case {
    const char* name;
    std::function<void()> first, second;
    size_t draws;
  } cases[] = {
      {"pen colour", [&] { device->SetPenColor(1, 0, 0, 1); }, [&] { device->SetPenColor(0, 1, 0, 1); }, 1},
      {"texture", [&] { device->SetTexture(&a); }, [&] { device->SetTexture(&b); }, 2},
      {"shader", [&] { device->SetShader(&s1); }, [&] { device->SetShader(&s2); }, 2},
      {"blend", [&] { device->SetBlendMode(RGL_ONE, RGL_ZERO); },
       [&] { device->SetBlendMode(RGL_ONE, RGL_ONE_MINUS_SRC_ALPHA); }, 2},
      {"scissor", [&] { device->SetScissorRect(r1); }, [&] { device->SetScissorRect(r2); }, 2},
  };
  // ResetState before each case keeps the previous case's state from making the first setter
  // redundant. The pen colour goes into the vertices, so it keeps one draw. A texture, shader,
  // blend or scissor change makes two draws.
  for (const Case& c : cases) {
    device->ResetState();
    gl.Clear();
    beginQuads();
    c.first();
    quad();
    c.second();
    quad();
    device->Flush();
    EXPECT_EQ(drawCounts().size(), c.draws) << c.name;
  }
}

TEST_F(GfxDeviceTest, FinalColourIsPenTimesAmbient) {
  device->SetPenColor(0.5f, 1, 1, 1);
  device->SetAmbientColor(1, 1, 1, 0.5f);
  // Pen (0.5, 1, 1, 1) times ambient (1, 1, 1, 0.5) is (0.5, 1, 1, 0.5). Each 0.5 packs to 0x7F.
  // With red in the low byte and alpha in the high byte, as the red-opaque value 0xFF0000FF shows,
  // that gives 0x7FFFFF7F.
  EXPECT_EQ(device->GetPackedFinalColor(), 0x7FFFFF7Fu);
  device->SetPenColor(0xFF0000FFu);  // red, opaque
  EXPECT_FLOAT_EQ(device->GetPenColor().r, 1.0f);
  // Alpha is 1 from the pen times 0.5 from the ambient.
  EXPECT_FLOAT_EQ(device->GetFinalColor().a, 0.5f);
}

TEST_F(GfxDeviceTest, LongPrimitivesNeverPassTheBuffer) {
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
  // A circle of segments as lines, three buffers and a bit (a line is two
  // vertices of 20 bytes): batched, split into full buffers.
  const int linesPerCall = static_cast<int>(KAMOGfxDevice::BUFFER_SIZE / 40);
  // 100 lines beyond three full buffers. That gives three draws of 2 × linesPerCall vertices and a
  // last draw of 200.
  const int segments = 3 * linesPerCall + 100;
  device->SetPrimType(RGL_LINES);
  for (int i = 0; i < segments; ++i) {
    device->BeginPrim();
    for (int end = 0; end < 2; ++end) {
      float angle = static_cast<float>(i + end) * 6.2831853f / static_cast<float>(segments);
      device->WriteVtx(std::cos(angle), std::sin(angle));
      device->WriteFinalColor4b();
    }
    device->EndPrim();
  }
  device->Flush();
  int vertices = 0;
  for (int count : drawCounts()) vertices += count;
  EXPECT_EQ(vertices, 2 * segments);
  EXPECT_EQ(drawCounts(), (std::vector<int>{2 * linesPerCall, 2 * linesPerCall, 2 * linesPerCall, 200}));

  // A strip of more points than the buffer holds cannot be split: refused
  // whole, logged, and the next primitive draws as usual.
  gl.Clear();
  // 100 points more than one buffer holds at 20 bytes each.
  const int points = static_cast<int>(KAMOGfxDevice::BUFFER_SIZE / 20) + 100;
  std::string log = logged([&] {
    device->BeginPrim(RGL_LINE_STRIP);
    for (int i = 0; i < points; ++i) {
      device->WriteVtx(static_cast<float>(i), 0);
      device->WriteFinalColor4b();
    }
    device->EndPrim();
    // Nothing of the refused strip is left waiting to draw.
    EXPECT_EQ(device->GetPendingBytes(), 0u);
    device->BeginPrim(RGL_LINE_STRIP);
    for (int i = 0; i < 3; ++i) {
      device->WriteVtx(static_cast<float>(i), 0);
      device->WriteFinalColor4b();
    }
    device->EndPrim();
  });
  std::string message = "does not fit the " + std::to_string(KAMOGfxDevice::BUFFER_SIZE) + "-byte vertex buffer";
  EXPECT_NE(log.find(message), std::string::npos) << log;
  EXPECT_EQ(drawCounts(), (std::vector<int>{3}));

  // A script's format whose triangle alone outgrows the buffer is refused too.
  KAMOVertexFormat huge;
  // One attribute of BUFFER_SIZE / 8 floats makes each vertex half the buffer, so a triangle needs
  // one and a half buffers. It is dropped with nothing pending and no draw.
  huge.DeclareAttribute(0, RGL_ATTR_FLOAT, KAMOGfxDevice::BUFFER_SIZE / 8, KAMOVertexFormat::USE_COORD, false);
  static float data[4] = {};
  device->SetVertexFormat(huge, data);
  gl.Clear();
  device->BeginPrim(RGL_TRIANGLES);
  for (int i = 0; i < 3; ++i) device->WriteVtx(0, 0);
  device->EndPrim();
  device->Flush();
  EXPECT_EQ(device->GetPendingBytes(), 0u);
  EXPECT_TRUE(drawCounts().empty());
  // Clears the script format from the device after the test.
  device->ResetState();
}

TEST_F(GfxDeviceTest, ResetStateDrawsWhatIsPendingFirst) {
  beginQuads();
  quad();
  device->ResetState();
  // ResetState first draws the pending quad as one draw of 6 indices. Then it drops the vertex
  // format and turns blending off.
  EXPECT_EQ(drawCounts(), (std::vector<int>{6}));
  EXPECT_EQ(device->GetDrawCount(), 1u);
  EXPECT_EQ(device->GetVertexFormat(), nullptr);
  EXPECT_FALSE(device->IsBlending());
  // The scissor box is the whole window again.
  auto scissor = gl.CallsNamed("glScissor").back().args;
  // The reset scissor is the full 640 × 480 set in SetUp.
  EXPECT_EQ(scissor, (std::vector<double>{0, 0, 640, 480}));
}

TEST_F(GfxDeviceTest, EnumsOutsideTheTableReachGLAsZeroAndAreLogged) {
  std::string log = logged([&] {
    device->SetCullMode(500);
    device->SetBlendMode(RGL_ONE, 169);
  });
  // 500 is outside the table, so glCullFace receives 0. Blend factor 169 also maps to 0, which
  // gives the second invalid-enum error in the log.
  EXPECT_EQ(gl.CallsNamed("glCullFace")[0].args[0], 0.0);
  size_t first = log.find("OPENGL ERROR: RGL_ERROR_INVALID_ENUM");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("OPENGL ERROR: RGL_ERROR_INVALID_ENUM", first + 1), std::string::npos) << log;
}

TEST_F(GfxDeviceTest, TexturesFallBackToTheDefaultAndUnitsClear) {
  FakeTexture empty(1), fallback(2), other(3);
  empty.MakeClear();
  // With no default set, an emptied texture is refused and unit 0 stays empty.
  EXPECT_FALSE(device->SetTexture(&empty));
  EXPECT_EQ(device->GetTextureUnit(0), nullptr);
  device->SetDefaultTexture(&fallback);
  // With a default set, the same call succeeds and binds the fallback in its place.
  EXPECT_TRUE(device->SetTexture(&empty));
  EXPECT_EQ(device->GetTextureUnit(0), &fallback);
  EXPECT_TRUE(device->SetTextureUnit(1, &other));
  EXPECT_TRUE(device->ClearTextures());
  EXPECT_EQ(device->GetActiveUnits(), 0u);
  // Drops the device's pointer to the local fallback before the local goes out of scope.
  device->SetDefaultTexture(nullptr);
}

TEST_F(GfxDeviceTest, CpuTransformsAreCachedAndApplied) {
  RKMatrix4 view, proj, world;
  view.Translate(1, 0, 0);
  proj.Scale(2, 2, 1);
  world.Translate(0, 3, 0);
  device->SetVertexTransform(KAMOGfxDevice::VIEW_TRANSFORM, view);
  device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);
  // Model to clip space is done on the CPU, which needs world × view × projection.
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  EXPECT_TRUE(device->IsCpuVertexTransform());
  // A new world transform costs one product: world then the cached view-projection.
  uint32_t before = device->GetMatrixProductCount();
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, world);
  // View × projection is kept from earlier, so a new world costs only one product.
  EXPECT_EQ(device->GetMatrixProductCount() - before, 1u);

  RKMetaVec4D<float> p;
  p.Init(1, 1, 0, 1);
  device->GetCpuVertexMtx().Transform(p);
  EXPECT_FLOAT_EQ(p.x, 4.0f);  // ((1 + 0) + 1) * 2
  EXPECT_FLOAT_EQ(p.y, 8.0f);  // ((1 + 3) + 0) * 2

  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::MODEL);
  EXPECT_FALSE(device->IsCpuVertexTransform());

  // A UV transform does nothing while the UV output space is the model's.
  RKAffine3x4 shift;
  shift.Ident();
  shift.m[9] = 0.5f;
  device->SetUVTransform(shift);
  // While the UV output space is the model's, setting a UV transform does not turn on CPU UV work.
  // Switching to texture space does.
  EXPECT_FALSE(device->IsCpuUVTransform());
  device->SetUVMtxMode(KAMOGfxDevice::UV_MODEL, KAMOGfxDevice::UV_TEXTURE);
  EXPECT_TRUE(device->IsCpuUVTransform());
}

TEST_F(GfxDeviceTest, WindowRectanglesMapToDeviceRectangles) {
  RKMetaRect<float> view;
  view.Init(0, 0, 1024, 768);
  device->SetSize(1024, 768);
  device->SetViewRect(view);
  RKMatrix4 m = device->GetNormToWndMtx();
  RKMetaVec4D<float> topLeft, bottomRight;
  topLeft.Init(-1, 1, 0, 1);
  bottomRight.Init(1, -1, 0, 1);
  // Normalized (-1, 1) goes to window (0, 0) and (1, -1) to (1024, 768), so y is flipped.
  m.Transform(topLeft);
  m.Transform(bottomRight);
  EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
  EXPECT_FLOAT_EQ(topLeft.y, 0.0f);
  EXPECT_FLOAT_EQ(bottomRight.x, 1024.0f);
  EXPECT_FLOAT_EQ(bottomRight.y, 768.0f);

  // y grows down in the window, up in GL; a reversed scissor rectangle is the
  // same rectangle.
  gl.Clear();
  RKMetaRect<float> scissor, reversed;
  scissor.Init(10, 20, 110, 220);
  reversed.Init(110, 220, 10, 20);
  beginQuads();
  quad();
  device->SetScissorRect(scissor);
  device->SetScissorRect(reversed);
  EXPECT_EQ(drawCounts().size(), 1u);
  // With a 768-pixel window, the GL bottom is 768 - 220 = 548, the width 110 - 10 = 100 and the
  // height 220 - 20 = 200. The reversed rectangle equals the first, so it adds no GL call, and the
  // pending quad is drawn once.
  EXPECT_EQ(gl.CallsNamed("glScissor")[0].args, (std::vector<double>{10, 548, 100, 200}));
}

TEST_F(GfxDeviceTest, VertexFormatsLayOutAttributes) {
  KAMOVertexFormat format;
  format.DeclareAttribute(0, RGL_ATTR_FLOAT, 3, KAMOVertexFormat::USE_COORD, false);
  format.DeclareAttribute(1, RGL_ATTR_UNSIGNED_BYTE, 4, KAMOVertexFormat::USE_COLOR, true);
  format.DeclareAttribute(2, RGL_ATTR_INT, 2, KAMOVertexFormat::USE_OTHER, false);  // no bytes
  format.DeclareAttribute(3, RGL_ATTR_FLOAT, 2, KAMOVertexFormat::USE_TEX_COORD, false);
  format.DeclareAttribute(4, RGL_ATTR_SHORT, 2, KAMOVertexFormat::USE_OTHER, false);
  // Offsets run in order: three floats take 0..12 and four bytes take 12..16. The INT attribute
  // adds nothing, two floats take 16..24 and two shorts take 24..28, so the vertex is 28 bytes.
  EXPECT_EQ(format.GetAttribute(1).offset, 12u);
  EXPECT_EQ(format.GetAttribute(2).offset, 16u);
  EXPECT_EQ(format.GetAttribute(3).offset, 16u);
  EXPECT_EQ(format.GetAttribute(0).index, 0u);  // the first four survive the growth
  EXPECT_EQ(format.GetVertexSize(), 28u);

  gl.Clear();
  // Binding without data returns false before any GL call.
  EXPECT_FALSE(format.Bind(nullptr));
  EXPECT_TRUE(gl.Calls().empty());

  KAMOVertexFormat xy;
  xy.DeclareAttribute(0, RGL_ATTR_FLOAT, 2, KAMOVertexFormat::USE_COORD, false);
  const float points[4] = {0, 0, 10, 5};
  RKBox box;
  // The bounds of (0, 0) and (10, 5) grow by 1e-7 on each side. This shows at min.x and in the
  // missing z, which spans ±1e-7. At 10 the growth is below float precision.
  ASSERT_TRUE(xy.ComputeBounds(points, sizeof points, box));
  EXPECT_FLOAT_EQ(box.min.x, -1e-7f);
  EXPECT_FLOAT_EQ(box.max.x, 10.0f);
  EXPECT_FLOAT_EQ(box.max.y, 5.0f);
  EXPECT_FLOAT_EQ(box.max.z, 1e-7f);
  // 4 bytes is less than one 8-byte vertex.
  EXPECT_FALSE(xy.ComputeBounds(points, 4, box));

  KAMOVertexFormat ints;
  ints.DeclareAttribute(0, RGL_ATTR_SHORT, 2, KAMOVertexFormat::USE_COORD, false);
  // Only float coordinates can give bounds; short ones return false.
  EXPECT_FALSE(ints.ComputeBounds(points, sizeof points, box));

  KAMOVertexFormatMgr* formats = KAMOVertexFormatMgr::Get();
  EXPECT_EQ(formats->GetFormat(0).GetVertexSize(), 20u);
  EXPECT_EQ(formats->GetFormat(1).GetVertexSize(), 28u);
  // Preset 1's 28 bytes end with the colour at offset 24, matching the 28-byte quad vertices used
  // above.
  EXPECT_EQ(formats->GetFormat(1).GetAttribute(2).offset, 24u);
}

TEST(BlendModeTest, PresetsResetTheEquation) {
  KAMOBlendMode mode;
  EXPECT_EQ(mode.sourceFactor, uint32_t{RGL_ONE});
  EXPECT_EQ(mode.destFactor, uint32_t{RGL_ONE_MINUS_SRC_ALPHA});
  EXPECT_EQ(mode.equation, uint32_t{RGL_FUNC_ADD});
  mode.SetBlend(RGL_SRC_ALPHA, RGL_ONE);
  mode.SetBlendEquation(RGL_FUNC_SUBTRACT);
  // Preset 5 keeps the SRC_ALPHA and ONE factors set just before, but it resets the equation to
  // ADD.
  mode.SetBlend(5);
  EXPECT_EQ(mode.sourceFactor, uint32_t{RGL_SRC_ALPHA});
  EXPECT_EQ(mode.destFactor, uint32_t{RGL_ONE});
  EXPECT_EQ(mode.equation, uint32_t{RGL_FUNC_ADD});
  // The multiply preset uses the destination colour as the source factor and ZERO as the
  // destination factor.
  mode.SetBlend(KAMOBlendMode::BLEND_MULTIPLY);
  EXPECT_EQ(mode.sourceFactor, uint32_t{RGL_DST_COLOR});
  EXPECT_EQ(mode.destFactor, uint32_t{RGL_ZERO});
}
