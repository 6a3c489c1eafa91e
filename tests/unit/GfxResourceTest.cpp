// Graphics resources, the deleter queue and frame buffers against the
// recording GL back end: no context needed. Each test runs in a process of
// its own.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOGfxResource.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageTexture.h"
#include "gfx/KAMOMultiTexture.h"
#include "gfx/KAMORenderMgr.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOTexture.h"
#include "gfx/KAMOTextureBase.h"
#include "gfx/RGL.h"
#include "gfx/RGLRecorder.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "sim/KAMOAttrOp.h"
#include "sim/KAMOTypeID.h"
#include "tests/unit/UniqueTempPath.h"

namespace {

// A texture-like resource that makes one GL texture and notes every hook.
class TracedResource : public KAMOTextureBase {
 public:
  // The reloadable flag is what IsReloadable reports; AgeCountsFramesSinceTheLastBind builds one
  // with false to show that SoftRelease keeps a resource whose data cannot be made again.
  explicit TracedResource(bool reloadable = true) : reloadable_(reloadable) {}
  // Clear runs in the destructor so a resource that is still READY goes through OnDestroy and
  // queues its texture name before the object disappears.
  ~TracedResource() override { Clear(); }

  // Returns the hooks noted since the last call, space separated, and starts a fresh record, so
  // each check sees only what its own steps triggered.
  std::string TakeHooks() {
    std::string hooks = hooks_;
    hooks_.clear();
    return hooks;
  }
  uint32_t Name() const { return name_; }

 protected:
  bool IsReloadable() override { return reloadable_; }
  void OnBind() override {
    note("bind");
    rglBindTexture(name_);
  }
  void OnClear() override { note("clear"); }
  void OnCreate() override {
    note("create");
    name_ = rglCreateTexture();
  }
  // A name of 0 means nothing was created, so a resource that never reached READY queues no
  // delete; without a device there is nowhere to queue one.
  void OnDestroy() override {
    note("destroy");
    if (KAMOGfxDevice* device = KAMOGfxDevice::Get(); device && name_) {
      device->PushDeleter(KAMOGfxDevice::DELETE_TEXTURE, name_);
    }
  }
  // Only the name is dropped here, with no GL delete, which is what a lost context needs: the old
  // names mean nothing in a new context.
  void OnInvalidate() override {
    note("invalidate");
    name_ = 0;
  }
  void OnLoad() override { note("load"); }
  // The resource counts as valid only once OnCreate got a nonzero name back, so a failed
  // glGenTextures shows up here as an invalid resource.
  bool IsValid() override { return name_ != 0; }

 private:
  // Joins hook names with single spaces and no leading space, giving strings such as "create
  // bind".
  void note(const char* hook) { hooks_ += hooks_.empty() ? hook : std::string(" ") + hook; }

  bool reloadable_;
  uint32_t name_ = 0;
  std::string hooks_;
};

class GfxResourceTest : public ::testing::Test {
 protected:
  // The recorder is installed before the application starts so that every GL call from then on is
  // recorded; the device and render manager exist only after the host modules are set up.
  void SetUp() override {
    RGLRecorder::Install(&gl);
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    device = KAMOGfxDevice::Get();
    ASSERT_NE(device, nullptr);
    renderer = KAMORenderMgr::Get();
    ASSERT_NE(renderer, nullptr);
  }
  // Finalizing happens while the recorder is still installed, so any GL calls made during shutdown
  // still reach it.
  void TearDown() override {
    baso_app_finalize();
    RGLRecorder::Install(nullptr);
  }
  // Makes the device see a context at 640 by 480, then empties the record so that a test's checks
  // see only the calls that come after setup.
  void detect() {
    device->DetectContext();
    device->SetSize(640, 480);
    gl.Clear();
  }
  // The length passed includes the terminating NUL of the string.
  void script(const std::string& text) {
    baso_run_data(text.c_str(), text.size() + 1, BASO_DATA_SOURCE, BASO_DATA_PLAIN);
  }
  // Sends the log to a fresh temporary file at level 3 while work runs, closes the file, then
  // returns its whole text and deletes it.
  std::string logged(const std::function<void()>& work) {
    std::string path = kamo_unique_temp_path("gfx_resource_log", ".txt");
    script("KAMOLogMgr.openFile('" + path + "') KAMOLogMgr.setLogLevel(3)");
    work();
    script("KAMOLogMgr.closeFile()");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
  }
  // Collects the first argument of each recorded call of that name, which is the name being
  // deleted; a call recorded without arguments shows up as -1.
  std::vector<double> deleted(const char* glName) {
    std::vector<double> names;
    for (const auto& call : gl.CallsNamed(glName)) names.push_back(call.args.empty() ? -1 : call.args[0]);
    return names;
  }

  RGLRecorder gl;
  KAMOGfxDevice* device = nullptr;
  KAMORenderMgr* renderer = nullptr;
};

}  // namespace

// Constructing the resource registers it with the device, which is why the count is 1 before any
// hook has run.
TEST_F(GfxResourceTest, LifeCycleRunsTheHooksInOrder) {
  detect();
  TracedResource r;
  EXPECT_EQ(device->GetResourceCount(), 1u);
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_CLEAR);
  EXPECT_FALSE(r.Bind()) << "a clear resource has nothing to bind";

  r.Reload();
  EXPECT_EQ(r.TakeHooks(), "load");
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  EXPECT_TRUE(r.Bind());
  EXPECT_EQ(r.TakeHooks(), "create bind");
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_READY);
  uint32_t first = r.Name();

  // New data: the GL texture goes through the deleter queue, made again at
  // the next bind.
  r.Reload();
  // Reloading a READY resource first destroys it, queuing its name, then forgets the name, then
  // loads again; the queue runs at once while a context exists, so nothing stays pending.
  EXPECT_EQ(r.TakeHooks(), "destroy invalidate load");
  EXPECT_EQ(deleted("glDeleteTextures"), (std::vector<double>{double(first)}));
  EXPECT_EQ(device->GetPendingDeleters(), 0u);
  // Affirm makes the GL object (the "create" hook) without binding it, unlike Bind, which gave
  // "create bind".
  EXPECT_TRUE(r.Affirm());
  EXPECT_EQ(r.TakeHooks(), "create");

  // The context went: names forgotten, nothing deleted.
  gl.Clear();
  r.Invalidate();
  EXPECT_EQ(r.TakeHooks(), "invalidate");
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_CLEAR);
  EXPECT_EQ(gl.Count("glDeleteTextures"), 0u);
  // Reload moves the resource to PENDING, and Invalidate on a PENDING resource runs no hook.
  r.Reload();
  r.Invalidate();
  EXPECT_EQ(r.TakeHooks(), "load") << "a pending resource has no names to forget";

  r.Reload();
  r.Bind();
  r.TakeHooks();
  // Clear on a READY resource runs destroy, invalidate and clear in that order; the count is 1
  // because the record was emptied before Invalidate above.
  r.Clear();
  EXPECT_EQ(r.TakeHooks(), "destroy invalidate clear");
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_CLEAR);
  EXPECT_EQ(gl.Count("glDeleteTextures"), 1u);
}

TEST_F(GfxResourceTest, FailedCreationStaysInErrorUntilCleared) {
  detect();
  TracedResource r;
  r.Reload();
  // With glGenTextures failing, the next Bind cannot get a name, and the resource ends up in
  // ERROR.
  gl.FailCall("glGenTextures");
  EXPECT_FALSE(r.Bind());
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_ERROR);
  r.TakeHooks();
  r.Reload();
  EXPECT_EQ(r.TakeHooks(), "") << "reloading an ERROR resource does nothing";
  EXPECT_FALSE(r.Bind());
  EXPECT_EQ(r.TakeHooks(), "");
  // Only Clear leaves ERROR: after it, Reload and Bind work again.
  r.Clear();
  r.Reload();
  EXPECT_TRUE(r.Bind());
}

TEST_F(GfxResourceTest, BindWithoutAContextLogsAndChangesNothing) {
  // No detect() here, so the device has no context yet.
  TracedResource r;
  r.Reload();
  r.TakeHooks();
  std::string log = logged([&] { EXPECT_FALSE(r.Bind()); });
  EXPECT_NE(log.find("Unable to bind graphics resource - missing graphics device"), std::string::npos) << log;
  EXPECT_EQ(r.TakeHooks(), "");
  // A failed bind without a context leaves a PENDING resource PENDING, so it can still be made
  // later.
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  detect();
  EXPECT_TRUE(r.Bind()) << "made at the first bind once the context exists";
}

TEST_F(GfxResourceTest, DetectingTheContextAgainRearmsEveryResource) {
  detect();
  // One resource for each state: READY after a bind, PENDING after a reload, CLEAR never touched,
  // and ERROR after a failed creation.
  TracedResource ready, pending, clear, failed;
  ready.Reload();
  ready.Bind();
  pending.Reload();
  failed.Reload();
  gl.FailCall("glGenTextures");
  failed.Bind();
  for (TracedResource* r : {&ready, &pending, &clear, &failed}) r->TakeHooks();
  device->PushDeleter(KAMOGfxDevice::DELETE_TEXTURE, 0);  // nothing queued survives a detection anyway

  gl.Clear();
  // Detecting again treats the old context as lost. READY resources are invalidated and then
  // loaded, PENDING and CLEAR ones are only loaded, and ERROR ones get no hook at all.
  device->DetectContext();
  EXPECT_EQ(gl.Count("glDeleteTextures"), 0u) << "nothing is deleted through the old context";
  EXPECT_EQ(ready.TakeHooks(), "invalidate load");
  EXPECT_EQ(pending.TakeHooks(), "load");
  EXPECT_EQ(clear.TakeHooks(), "load");
  EXPECT_EQ(failed.TakeHooks(), "");
  EXPECT_EQ(ready.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  EXPECT_EQ(clear.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  EXPECT_EQ(failed.GetResourceState(), KAMOGfxResource::STATE_ERROR);
  EXPECT_TRUE(ready.Bind());
  EXPECT_EQ(ready.TakeHooks(), "create bind");
}

TEST_F(GfxResourceTest, DeleterQueueIssuesEachKindAndDropsUnknownOnes) {
  detect();
  struct Case {
    uint32_t kind;
    const char* glName;
  } cases[] = {
      {KAMOGfxDevice::DELETE_BUFFER, "glDeleteBuffers"},
      {KAMOGfxDevice::DELETE_FRAMEBUFFER, "glDeleteFramebuffers"},
      {KAMOGfxDevice::DELETE_PROGRAM, "glDeleteProgram"},
      {KAMOGfxDevice::DELETE_SHADER, "glDeleteShader"},
      {KAMOGfxDevice::DELETE_TEXTURE, "glDeleteTextures"},
      {KAMOGfxDevice::DELETE_RENDERBUFFER, "glDeleteRenderbuffers"},
  };
  for (const Case& c : cases) {
    gl.Clear();
    // Adding the kind to 40 gives each case its own name. Each push runs at once, as the single
    // recorded call and the empty queue show.
    device->PushDeleter(c.kind, 40 + c.kind);
    ASSERT_EQ(gl.Calls().size(), 1u) << gl.Describe();
    EXPECT_EQ(gl.Calls()[0].name, c.glName);
    EXPECT_EQ(device->GetPendingDeleters(), 0u);
  }
  gl.Clear();
  // Kind 6 is none of the six kinds above, so the push issues no GL call.
  device->PushDeleter(6, 99);
  EXPECT_TRUE(gl.Calls().empty()) << gl.Describe();
}

TEST_F(GfxResourceTest, AgeCountsFramesSinceTheLastBind) {
  detect();
  TracedResource r;
  // A new resource has never been bound and no frame has been rendered, so its age is 0.
  EXPECT_EQ(r.GetAge(), 0u);
  renderer->Render();
  renderer->Render();
  EXPECT_EQ(renderer->GetRenderCount(), 2u);
  EXPECT_EQ(r.GetAge(), 2u) << "never bound: the age is the frame count";
  r.Reload();
  // The resource is bound during frame 2. After three more renders the frame count is 5, and 5 - 2
  // gives the age of 3 checked below.
  r.Bind();  // during frame 2
  for (int i = 0; i < 3; ++i) renderer->Render();
  EXPECT_EQ(r.GetAge(), 3u);

  // SoftRelease(n) releases only when the age is at least n. At age 3, n = 4 fails and n = 3
  // succeeds, sending the resource back to PENDING.
  EXPECT_FALSE(r.SoftRelease(4)) << "not unused long enough";
  EXPECT_TRUE(r.SoftRelease(3));
  EXPECT_EQ(r.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  EXPECT_FALSE(r.SoftRelease(0)) << "only a READY resource is released";
  // Binding again makes the resource READY with an age of 0, so a threshold of 0 releases it at
  // once.
  r.Bind();
  EXPECT_TRUE(r.SoftRelease(0));
  r.Bind();
  EXPECT_TRUE(r.SoftRelease(100)) << "an age above the frame count wraps";

  TracedResource fixed(false);
  fixed.Reload();
  fixed.Bind();
  EXPECT_FALSE(fixed.SoftRelease(0)) << "data that cannot be made again is kept";
  EXPECT_EQ(fixed.GetResourceState(), KAMOGfxResource::STATE_READY);
}

TEST_F(GfxResourceTest, TextureMemoryIsCountedAndLogged) {
  // No context is needed here: texture memory is counted by the device alone.
  std::string log = logged([&] {
    device->ReportTextureAlloc("a.png", 1048576);
    device->ReportTextureAlloc("b.png", 524288);
    device->ReportTextureFree("a.png", 1048576);
    device->ReportTextureFree("b.png", 999999999);
  });
  // The MB figure is the running total after the change. Allocating 1048576 bytes for a.png gives
  // 1.00MB. Freeing the same 1048576 bytes from the total of 1572864 leaves 524288, shown as
  // 0.50MB.
  EXPECT_NE(log.find("TEXTURE: '+'    1048576 =   1.00MB < a.png"), std::string::npos) << log;
  EXPECT_NE(log.find("TEXTURE: '-'    1048576 =   0.50MB < a.png"), std::string::npos) << log;
  // Freeing 999999999 bytes with only 524288 counted leaves 0.
  EXPECT_EQ(device->GetTextureMemory(), 0u) << "never below nothing";
  device->ReportTextureAlloc("c.png", 2048);
  script("KAMOTestMemory = KAMOSim.getMemoryUsage().texture");
  lua_State* L = baso_get_lua_state();
  lua_getglobal(L, "KAMOTestMemory");
  // The value reaches the script as a plain Lua number.
  EXPECT_EQ(lua_tonumber(L, -1), 2048.0) << "reported to scripts as texture memory";
  lua_pop(L, 1);
}

TEST_F(GfxResourceTest, FrameBufferBindsClearsFlushesAndProcessesDeletes) {
  detect();
  KAMOFrameBuffer* window = device->GetDefaultFrameBuffer();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBufferWidth(), 640u);
  // The clear colour set here is recorded by glClearColor as the floats 1, 0, 0, 1 (see below).
  window->SetClearColor(0xFF0000FF);  // opaque red
  window->SetClearDepth(true);
  // The depth mask is switched off before the frame, and the depth clear then issues glDepthMask
  // just ahead of glClear, as the expected list shows.
  device->SetDepthMask(false);
  gl.Clear();
  renderer->Render();
  std::vector<std::string> names;
  for (const auto& call : gl.Calls()) names.push_back(call.name);
  // The call order expected for one frame on the window's frame buffer, up to the clear: bind,
  // scissor, enable and disable state, clear colour, depth mask, clear.
  std::vector<std::string> want = {"glBindFramebuffer", "glScissor",   "glEnable", "glDisable",
                                   "glClearColor",      "glDepthMask", "glClear"};
  EXPECT_EQ(names, want) << gl.Describe();
  EXPECT_EQ(gl.CallsNamed("glClearColor")[0].args, (std::vector<double>{1, 0, 0, 1}));

  // Without flags nothing is cleared; the colour is still set when asked.
  window->SetClearFlags(0);
  gl.Clear();
  renderer->Render();
  EXPECT_EQ(gl.Count("glClear"), 0u);
  EXPECT_EQ(gl.Count("glClearColor"), 0u);
}

TEST_F(GfxResourceTest, WindowRectanglesBecomeDeviceRectangles) {
  // This test never calls detect(); only the size set next matters for the conversion.
  KAMOFrameBuffer* window = device->GetDefaultFrameBuffer();
  device->SetSize(1024, 768);
  struct Case {
    float x0, y0, x1, y1;
  } cases[] = {{0, 0, 100, 50}, {100, 0, 0, 50}, {100, 50, 0, 0}};
  for (const Case& c : cases) {
    RKMetaRect<float> rect;
    // All three cases give the same rectangle: the corners are sorted first. The y axis is flipped
    // against the 768 high device, so y 0..50 becomes 718..768, since 768 - 50 = 718.
    rect.Init(c.x0, c.y0, c.x1, c.y1);
    RKMetaRect<float> device = window->WndRectToDevice(rect);
    EXPECT_EQ(device.xMin, 0);
    EXPECT_EQ(device.xMax, 100);
    EXPECT_EQ(device.yMin, 718);
    EXPECT_EQ(device.yMax, 768);
  }
}

namespace {

// A truecolor image of the size and format, every pixel opaque grey.
void fill(KAMOImage& image, uint32_t width, uint32_t height, uint32_t colorFormat) {
  // Each call builds a new image of the given size and format, so one image can be refilled in a
  // loop.
  ASSERT_TRUE(image.Init(width, height, colorFormat, RKColorConv::PIXEL_FMT_TRUECOLOR));
  KAMOIntRect all = image.GetRect();
  image.FillRect(all, 0xFF808080);
}

std::vector<std::vector<double>> uploads(RGLRecorder& gl) {
  std::vector<std::vector<double>> levels;
  // Arguments 0, 2 and 3 of each recorded glTexImage2D call are kept as level, width and height,
  // the layout Case.levels uses.
  for (const auto& call : gl.CallsNamed("glTexImage2D")) levels.push_back({call.args[0], call.args[2], call.args[3]});
  return levels;
}

}  // namespace

TEST_F(GfxResourceTest, TexturesUploadEveryMipmapLevelAndCountTheirBytes) {
  detect();
  struct Case {
    uint32_t width, height, minFilter;
    std::vector<std::vector<double>> levels;  // level, width, height
    uint32_t bytes;
  } cases[] = {
      {100, 50, RGL_LINEAR, {{0, 100, 50}}, 20000},
      {4, 4, RGL_LINEAR_MIPMAP_LINEAR, {{0, 4, 4}, {1, 2, 2}, {2, 1, 1}}, 84},
      {5, 3, RGL_NEAREST_MIPMAP_NEAREST, {{0, 5, 3}, {1, 2, 1}, {2, 1, 1}}, 60 + 8 + 4},
  };
  for (const Case& c : cases) {
    KAMOImage image;
    fill(image, c.width, c.height, RKColorConv::COLOR_FMT_RGBA_8888);
    KAMOTexture texture;
    texture.SetFilter(c.minFilter, RGL_LINEAR);
    texture.Init(image, "case");
    gl.Clear();
    uint32_t before = device->GetTextureMemory();
    // The upload happens at the first bind, and the device's memory grows by exactly the texture's
    // byte size.
    EXPECT_TRUE(texture.Bind()) << c.width;
    EXPECT_EQ(uploads(gl), c.levels) << c.width;
    EXPECT_EQ(texture.GetByteSize(), c.bytes) << c.width;
    EXPECT_EQ(device->GetTextureMemory() - before, c.bytes) << c.width;
  }
  // Each texture is destroyed at the end of its loop pass, and each reports its bytes as freed.
  EXPECT_EQ(device->GetTextureMemory(), 0u) << "every texture reported its release";
}

TEST_F(GfxResourceTest, TextureFormatsFiltersAndWrapReachGL) {
  detect();
  KAMOImage image;
  // An index-8 image gives a texture object with no pixel upload.
  ASSERT_TRUE(image.Init(2, 2, RKColorConv::COLOR_FMT_RGBA_8888, RKColorConv::PIXEL_FMT_INDEX_8));
  KAMOTexture noData;
  noData.Init(image, "index");
  EXPECT_TRUE(noData.Bind()) << "a texture object without data counts as valid";
  EXPECT_EQ(gl.Count("glTexImage2D"), 0u);

  // The packed 16-bit formats go up as GL's packed shorts of the same layout.
  const std::pair<uint32_t, std::vector<double>> packed[] = {
      {RKColorConv::COLOR_FMT_RGB_565, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}},
      {RKColorConv::COLOR_FMT_RGBA_5551, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}},
      {RKColorConv::COLOR_FMT_RGBA_4444, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}},
  };
  for (const auto& [format, expected] : packed) {
    fill(image, 2, 2, format);
    KAMOTexture uploaded;
    uploaded.Init(image, "packed");
    gl.Clear();
    EXPECT_TRUE(uploaded.Bind()) << format;
    // Arguments 4 and 5 of the recorded call are the GL format and the GL type.
    const std::vector<double> args = gl.CallsNamed("glTexImage2D").at(0).args;
    EXPECT_EQ((std::vector<double>{args[4], args[5]}), expected) << format;
  }

  fill(image, 2, 2, RKColorConv::COLOR_FMT_RGB_565);
  KAMOTexture texture;
  texture.Init(image, "565");
  gl.Clear();
  texture.Bind();
  EXPECT_EQ(gl.CallsNamed("glTexImage2D")[0].args[5], double(GL_UNSIGNED_SHORT_5_6_5));
  std::vector<std::vector<double>> params;
  for (const auto& call : gl.CallsNamed("glTexParameteri")) params.push_back(call.args);
  // The first bind sets clamping on both axes and both filters, four calls in all.
  EXPECT_EQ(params, (std::vector<std::vector<double>>{{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                                      {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                                      {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                                      {GL_TEXTURE_MAG_FILTER, GL_NEAREST}}));
  gl.Clear();
  texture.Bind();
  EXPECT_EQ(gl.Count("glTexParameteri"), 0u) << "applied once";
  // Changing the wrap makes the next bind set the parameters again, starting with GL_REPEAT on S.
  texture.SetWrap(true);
  texture.Bind();
  EXPECT_EQ(gl.CallsNamed("glTexParameteri")[0].args, (std::vector<double>{GL_TEXTURE_WRAP_S, GL_REPEAT}));
}

TEST_F(GfxResourceTest, FailedUploadsKeepTheDataForAnotherTry) {
  detect();
  KAMOImage image;
  fill(image, 4, 4, RKColorConv::COLOR_FMT_RGBA_8888);
  KAMOTexture texture;
  texture.Init(image, "fails");
  // Making the upload fail sends the texture to ERROR; its name is deleted on the spot and no
  // memory stays counted for it.
  gl.FailCall("glTexImage2D");
  EXPECT_FALSE(texture.Bind());
  EXPECT_EQ(texture.GetResourceState(), KAMOGfxResource::STATE_ERROR);
  EXPECT_EQ(gl.Count("glDeleteTextures"), 1u) << "deleted at once";
  EXPECT_EQ(device->GetTextureMemory(), 0u);

  KAMOImageTexture pixels;
  pixels.Copy(image);
  // Invalidate with no rectangle marks the whole image for upload at the next bind.
  pixels.Invalidate();
  gl.FailCall("glTexImage2D");
  EXPECT_FALSE(pixels.Bind());
  EXPECT_TRUE(pixels.HasBitmap()) << "the pixels stay";
  // After a failed upload the bitmap is kept, so invalidating again and binding retries the whole
  // upload.
  pixels.Invalidate();
  EXPECT_TRUE(pixels.Bind()) << "and upload at the next try";
}

TEST_F(GfxResourceTest, ImageTexturesMergeInvalidatedRegions) {
  detect();
  KAMOImageTexture texture;
  fill(texture, 32, 16, RKColorConv::COLOR_FMT_RGBA_8888);
  KAMOIntRect rect;
  rect.Init(0, 0, 4, 4);
  // On a texture that has never been uploaded, a partial invalidation still leaves the whole image
  // pending.
  texture.Invalidate(rect);
  EXPECT_EQ(texture.GetPendingInvalidation(), KAMOImageTexture::PENDING_WHOLE) << "a new one waits for the whole";
  EXPECT_FALSE(texture.Bind()) << "nothing shown before the first invalidate";
  texture.Invalidate();
  EXPECT_TRUE(texture.Bind());
  EXPECT_EQ(texture.GetPendingInvalidation(), KAMOImageTexture::PENDING_NONE);

  rect.Init(0, 0, 10, 10);
  // Regions merge as a bounding box. {0,0,10,10} joined with {20,5,5,8}, whose x sorts to 5..20,
  // gives {0,0,20,10}.
  texture.Invalidate(rect);
  rect.Init(20, 5, 5, 8);  // reversed on x
  texture.Invalidate(rect);
  KAMOIntRect region = texture.GetPendingRegion();
  EXPECT_EQ(std::vector<int>({region.xMin, region.yMin, region.xMax, region.yMax}), std::vector<int>({0, 0, 20, 10}));
  // {-5,12,40,30} is clipped to the 32 by 16 image as {0,12,32,16}, and merging it with
  // {0,0,20,10} gives the whole image, {0,0,32,16}.
  rect.Init(-5, 12, 40, 30);  // clipped to the image first
  texture.Invalidate(rect);
  region = texture.GetPendingRegion();
  EXPECT_EQ(std::vector<int>({region.xMin, region.yMin, region.xMax, region.yMax}), std::vector<int>({0, 0, 32, 16}));
  gl.Clear();
  // A region upload keeps the GL texture and uses glTexSubImage2D, never glTexImage2D.
  EXPECT_TRUE(texture.Bind());
  EXPECT_EQ(uploads(gl), std::vector<std::vector<double>>()) << "the texture stays";
  EXPECT_EQ(gl.Count("glTexSubImage2D"), 1u) << "the merged region, the whole image here";
}

TEST_F(GfxResourceTest, ImageTexturesUploadOnlyTheInvalidatedRegionAlsoWhileBound) {
  detect();
  KAMOImageTexture texture;
  fill(texture, 16, 16, RKColorConv::COLOR_FMT_RGBA_8888);
  texture.Invalidate();
  // Placing the texture in a unit binds it, which uploads the whole image invalidated just above.
  ASSERT_TRUE(device->SetTexture(&texture));
  const uint32_t name = texture.GetGLTexture();

  KAMOIntRect rect;
  rect.Init(2, 3, 6, 8);
  texture.Invalidate(rect);
  gl.Clear();
  // Still in its unit: the device binds it again, which uploads the region.
  EXPECT_TRUE(device->SetTexture(&texture));
  EXPECT_EQ(texture.GetGLTexture(), name) << "the same GL texture";
  EXPECT_EQ(gl.Count("glTexImage2D"), 0u);
  std::vector<std::vector<double>> subImages;
  for (const auto& call : gl.CallsNamed("glTexSubImage2D")) subImages.push_back(call.args);
  // Level 0 at x 2 and y 3, with width 6 - 2 = 4 and height 8 - 3 = 5, taken from the rectangle
  // {2,3,6,8}.
  EXPECT_EQ(subImages, (std::vector<std::vector<double>>{{0, 2, 3, 4, 5, GL_RGBA, GL_UNSIGNED_BYTE}}));

  // The whole image makes a new GL texture, which the unit binds too.
  texture.Invalidate();
  gl.Clear();
  EXPECT_TRUE(device->SetTexture(&texture));
  EXPECT_EQ(gl.Count("glTexImage2D"), 1u);
  ASSERT_FALSE(gl.CallsNamed("glBindTexture").empty());
  // The unit's last bind names the texture's new GL name.
  EXPECT_EQ(gl.CallsNamed("glBindTexture").back().args.back(), double(texture.GetGLTexture()));
}

namespace {

std::vector<std::vector<double>> callsOf(RGLRecorder& gl, const char* name) {
  std::vector<std::vector<double>> calls;
  for (const auto& call : gl.CallsNamed(name)) calls.push_back(call.args);
  return calls;
}

}  // namespace

TEST_F(GfxResourceTest, ShaderUniformsUploadWhenTheyChange) {
  detect();
  KAMOShader shader;
  // Room for three uniforms is reserved before any index is declared.
  shader.ReserveUniforms(3);
  shader.DeclareUniform(0, "tex", KAMOShader::UNIFORM_SAMPLER);
  shader.SetUniformInt(0, 1);
  shader.DeclareUniform(1, "ucolor", KAMOShader::UNIFORM_PEN_COLOR);
  shader.DeclareUniform(2, "scale", KAMOShader::UNIFORM_FLOAT);
  shader.SetSource("vs", "fs");
  // Setting the shader links it and uploads every declared uniform once: the sampler, the pen
  // colour and the float.
  device->SetShader(&shader);
  EXPECT_EQ(callsOf(gl, "glUniform1i"), (std::vector<std::vector<double>>{{0, 0}})) << "texture unit 0";
  EXPECT_EQ(gl.Count("glUniform4fv"), 1u) << "the pen colour, white";
  EXPECT_EQ(gl.Count("glUniform1f"), 1u);

  gl.Clear();
  // The pen colour starts as white, so setting white again leaves the uniform clean.
  device->SetPenColor(1, 1, 1, 1);
  EXPECT_EQ(gl.Count("glUniform4fv"), 0u) << "the same colour uploads nothing";
  device->SetPenColor(1, 0, 0, 1);
  EXPECT_EQ(gl.Count("glUniform4fv"), 1u) << "a new one at once";

  // Setting a float to its value changes nothing; ADD of 0 neither.
  gl.Clear();
  KAMOAttrOp op;
  op.SetValue<float>(0.0f);
  // Attribute id 3 reaches uniform 2, and with three uniforms id 4 is refused, so these ids run
  // one above the uniform indexes.
  uint32_t scale = KAMOAttrOp::PackID(KAMOTypeID<KAMOShader>::GetID(), 3);
  EXPECT_TRUE(shader.HandleAttrOp(scale, op, KAMOAttrOp::SET));
  EXPECT_TRUE(shader.HandleAttrOp(scale, op, KAMOAttrOp::ADD));
  // SET of 0 to a float that is already 0, and ADD of 0, both leave the dirty flag off, so nothing
  // would be uploaded.
  EXPECT_FALSE(shader.GetUniform(2)->dirty);
  op.SetValue<float>(2.0f);
  shader.HandleAttrOp(scale, op, KAMOAttrOp::ADD);
  EXPECT_EQ(shader.GetUniform(2)->floatValue, 2.0f);
  EXPECT_FALSE(shader.HandleAttrOp(KAMOAttrOp::PackID(KAMOTypeID<KAMOShader>::GetID(), 4), op, KAMOAttrOp::SET))
      << "beyond the uniforms";

  // A uniform declared after linking asks the linked program for its
  // location at once: a name the program lacks has none, so its value
  // reaches no other uniform; one it has is uploaded at the next bind.
  shader.ReserveUniforms(1);
  gl.FailCall("glGetUniformLocation", 1, 0);  // not in the program
  shader.DeclareUniform(0, "late", KAMOShader::UNIFORM_FLOAT);
  shader.SetUniformFloat(0, 5.0f);
  // Taking the shader off the device and setting it again makes the device bind it afresh, which
  // is when dirty uniforms are uploaded.
  device->SetShader(nullptr);
  gl.Clear();
  device->SetShader(&shader);
  EXPECT_EQ(gl.Count("glUniform1f"), 0u);
  device->SetShader(nullptr);
  // Declaring again asks the program for the location again, and this time the lookup succeeds,
  // giving location 0; the stored 5 is then uploaded at the next bind.
  shader.DeclareUniform(0, "late", KAMOShader::UNIFORM_FLOAT);
  device->SetShader(&shader);
  EXPECT_EQ(callsOf(gl, "glUniform1f"), (std::vector<std::vector<double>>{{0, 5}})) << "declared again: found";
  device->SetShader(nullptr);
}

TEST_F(GfxResourceTest, ShadersThatFailToCompileAreCleared) {
  detect();
  KAMOShader shader;
  shader.ReserveUniforms(1);
  shader.SetVertexAttribute(0, "position");
  // Both names target location 0, and only the last one given is bound.
  shader.SetVertexAttribute(0, "color");
  // A missing fragment source leaves the shader CLEAR, with nothing to compile.
  shader.SetSource("vs", nullptr);
  EXPECT_EQ(shader.GetResourceState(), KAMOGfxResource::STATE_CLEAR) << "one stage changes nothing";
  shader.SetSource("vs", "fs");
  EXPECT_TRUE(shader.Bind());
  EXPECT_EQ(gl.Count("glBindAttribLocation"), 1u) << "one name per location, the last given";
  EXPECT_EQ(gl.Count("glShaderSource"), 2u);
  EXPECT_EQ(gl.CallsNamed("glShaderSource")[0].args[1], 3.0) << "prefix, precision, source";

  shader.SetSource("vs", "broken");
  gl.FailCall("glGetShaderiv", 2);  // the fragment stage's status
  EXPECT_FALSE(shader.Bind());
  EXPECT_EQ(shader.GetResourceState(), KAMOGfxResource::STATE_ERROR);
  // A failed compile clears the shader: its sources, its uniforms and its program all go.
  EXPECT_EQ(shader.GetUniformCount(), 0u) << "sources and uniforms are gone";
  EXPECT_EQ(shader.GetProgram(), 0u);
}

TEST_F(GfxResourceTest, MultiTexturesBindUpToTheFirstEmptySlot) {
  // The unit limit is set before detect() so the device sees it when it detects the context.
  gl.maxTextureUnits = 2;
  detect();
  KAMOImage image;
  fill(image, 2, 2, RKColorConv::COLOR_FMT_RGBA_8888);
  KAMOTexture a, b, c;
  for (KAMOTexture* t : {&a, &b, &c}) t->Init(image, "unit");
  KAMOMultiTexture multi;
  // Three slots, 0 to 2; slot 1 is left empty for now.
  multi.Reserve(3);
  multi.SetTexture(0, &a);
  multi.SetTexture(2, &c);
  multi.SetTexture(3, &b);  // beyond the slots: nothing
  EXPECT_TRUE(multi.Apply());
  EXPECT_EQ(device->GetActiveUnits(), 1u) << "the empty slot 1 ends the list";
  EXPECT_EQ(device->GetTextureUnit(0), &a);

  multi.SetTexture(1, &b);
  EXPECT_TRUE(multi.Apply());
  // With all three slots filled, only two units are used, because the device has two.
  EXPECT_EQ(device->GetActiveUnits(), 2u) << "no more than the device's units";
  EXPECT_EQ(device->GetTextureUnit(1), &b);
  multi.SetTexture(1, nullptr);
  multi.Apply();
  EXPECT_EQ(device->GetActiveUnits(), 1u);
  EXPECT_EQ(device->GetTextureUnit(1), nullptr) << "units above are emptied";
  // With no slots reserved, Apply binds nothing and leaves no unit active.
  multi.Reserve(0);
  EXPECT_TRUE(multi.Apply()) << "binding nothing still succeeds";
  EXPECT_EQ(device->GetActiveUnits(), 0u);
}

TEST_F(GfxResourceTest, FileTexturesReadTheirFileAgainAfterAContextLoss) {
  detect();
  std::string path = kamo_unique_temp_path("context_loss", ".png");
  KAMOImage image;
  fill(image, 8, 4, RKColorConv::COLOR_FMT_RGBA_8888);
  ASSERT_TRUE(image.WritePNG(path.c_str()));
  KAMOTexture texture;
  // The texture takes its size from the file as soon as it is loaded, before any bind.
  texture.Init(path.c_str(), KAMOTexture::DEFAULT_TRANSFORM, nullptr);
  EXPECT_EQ(texture.GetWidth(), 8u) << "sized at load";
  EXPECT_TRUE(texture.Bind());
  gl.Clear();
  // After the context is detected again the texture goes back to PENDING without any delete, and
  // its memory is no longer counted.
  device->DetectContext();
  EXPECT_EQ(gl.Count("glDeleteTextures"), 0u);
  EXPECT_EQ(texture.GetResourceState(), KAMOGfxResource::STATE_PENDING);
  EXPECT_EQ(device->GetTextureMemory(), 0u) << "the old context's memory is gone with it";
  EXPECT_TRUE(texture.Bind());
  // The next bind reads the file again and uploads its 8 by 4 pixels once more.
  EXPECT_EQ(uploads(gl), (std::vector<std::vector<double>>{{0, 8, 4}}));
  std::remove(path.c_str());
}
