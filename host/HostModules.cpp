// Module start-up and shutdown: the one list of every engine class, in
// registration order, and the hooks the higher folders install.
#include "host/HostModules.h"

#include "audio/KAMOThrumSampleBuffer.h"
#include "audio/KAMOThrumSound.h"
#include "audio/KAMOThrumSystem.h"
#include "data/KAMODataBuffer.h"
#include "data/KAMODataBufferStream.h"
#include "data/KAMODataIOTask.h"
#include "data/KAMOFileStream.h"
#include "data/KAMOFileSystem.h"
#include "data/KAMOHashWriter.h"
#include "data/KAMOJsonParser.h"
#include "data/KAMOMath.h"
#include "data/KAMOMemStream.h"
#include "data/KAMOParser.h"
#include "data/KAMOStreamReader.h"
#include "data/KAMOTask.h"
#include "data/KAMOTaskSubscriber.h"
#include "data/KAMOXmlParser.h"
#include "deck/KAMOBoundsDeck.h"
#include "deck/KAMODeck.h"
#include "deck/KAMODeckRemapper.h"
#include "deck/KAMODraw.h"
#include "deck/KAMOGfxQuad2D.h"
#include "deck/KAMOGfxQuadDeck2D.h"
#include "deck/KAMOGfxQuadListDeck2D.h"
#include "deck/KAMOGrid.h"
#include "deck/KAMOGridDeck2D.h"
#include "deck/KAMOGridFancy.h"
#include "deck/KAMOGridPathGraph.h"
#include "deck/KAMOGridSpace.h"
#include "deck/KAMOMesh.h"
#include "deck/KAMOPathFinder.h"
#include "deck/KAMOPathTerrainDeck.h"
#include "deck/KAMOScriptDeck.h"
#include "deck/KAMOStretchPatch2D.h"
#include "deck/KAMOSurfaceDeck2D.h"
#include "deck/KAMOTileDeck2D.h"
#include "deck/KAMOVecPathGraph.h"
#include "gfx/KAMODebugLines.h"
#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOFrameBufferTexture.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMOImageTexture.h"
#include "gfx/KAMOIndexBuffer.h"
#include "gfx/KAMOMultiTexture.h"
#include "gfx/KAMORenderMgr.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/KAMOTexture.h"
#include "gfx/KAMOVertexBuffer.h"
#include "gfx/KAMOVertexFormat.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "host/LuaExtensions.h"
#include "particles/KAMOParticleCallbackPlugin.h"
#include "particles/KAMOParticleEmitter.h"
#include "particles/KAMOParticleForce.h"
#include "particles/KAMOParticlePexPlugin.h"
#include "particles/KAMOParticleScript.h"
#include "particles/KAMOParticleState.h"
#include "particles/KAMOParticleSystem.h"
#include "physics/KAMOBox2DArbiter.h"
#include "physics/KAMOBox2DBody.h"
#include "physics/KAMOBox2DDistanceJoint.h"
#include "physics/KAMOBox2DFixture.h"
#include "physics/KAMOBox2DFrictionJoint.h"
#include "physics/KAMOBox2DGearJoint.h"
#include "physics/KAMOBox2DMouseJoint.h"
#include "physics/KAMOBox2DPrismaticJoint.h"
#include "physics/KAMOBox2DPulleyJoint.h"
#include "physics/KAMOBox2DRevoluteJoint.h"
#include "physics/KAMOBox2DRopeJoint.h"
#include "physics/KAMOBox2DWeldJoint.h"
#include "physics/KAMOBox2DWheelJoint.h"
#include "physics/KAMOBox2DWorld.h"
#include "scene/KAMOCamera.h"
#include "scene/KAMOCameraAnchor2D.h"
#include "scene/KAMOCameraFitter2D.h"
#include "scene/KAMOColor.h"
#include "scene/KAMOLayer.h"
#include "scene/KAMOLayerBridge.h"
#include "scene/KAMOPartition.h"
#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"
#include "scene/KAMOScissorRect.h"
#include "scene/KAMOTransform.h"
#include "scene/KAMOViewport.h"
#include "sim/KAMOAction.h"
#include "sim/KAMOActionMgr.h"
#include "sim/KAMOAnim.h"
#include "sim/KAMOAnimCurve.h"
#include "sim/KAMOAnimCurveQuat.h"
#include "sim/KAMOAnimCurveVec.h"
#include "sim/KAMOButtonSensor.h"
#include "sim/KAMOCompassSensor.h"
#include "sim/KAMOCoroutine.h"
#include "sim/KAMOEaseDriver.h"
#include "sim/KAMOEaseType.h"
#include "sim/KAMOEnvironment.h"
#include "sim/KAMOInputDevice.h"
#include "sim/KAMOInputMgr.h"
#include "sim/KAMOJoystickSensor.h"
#include "sim/KAMOKeyboardSensor.h"
#include "sim/KAMOLocationSensor.h"
#include "sim/KAMOMotionSensor.h"
#include "sim/KAMONodeMgr.h"
#include "sim/KAMOPointerSensor.h"
#include "sim/KAMOScriptNode.h"
#include "sim/KAMOSim.h"
#include "sim/KAMOTimer.h"
#include "sim/KAMOTouchSensor.h"
#include "sim/KAMOWheelSensor.h"
#include "text/KAMOBitmapFontReader.h"
#include "text/KAMOFont.h"
#include "text/KAMOFreeTypeFontReader.h"
#include "text/KAMOGlyphCache.h"
#include "text/KAMOStaticGlyphCache.h"
#include "text/KAMOTextBox.h"
#include "text/KAMOTextBundle.h"
#include "text/KAMOTextStyle.h"

// Module start-up, the one place that lists every script class. The order of
// the lists decides the class ids, and so the order in which the context
// shuts the singletons down (last affirmed first).
void host_init_modules() {
  // Physics goes first, so its fourteen classes take the first class ids. The sim list must come
  // before the util list, because the util list installs its publish hook only when KAMOSim::Get
  // finds the simulation affirmed in registerSimClasses.
  registerPhysicsClasses();
  openLuaExtensions();
  registerSimClasses();
  registerAudioClasses();
  // Called last: it needs the simulation singleton from registerSimClasses, and its classes take
  // the ids after the audio ones.
  registerUtilClasses();
}

// The physics bindings: factory classes only.
void registerPhysicsClasses() {
  // Each line takes the next class id. Inserting a joint in the middle shifts the id of every
  // class registered after it, in this list and in the later ones.
  kamo_register_factory_class<KAMOBox2DArbiter>();
  kamo_register_factory_class<KAMOBox2DBody>();
  kamo_register_factory_class<KAMOBox2DDistanceJoint>();
  kamo_register_factory_class<KAMOBox2DFixture>();
  kamo_register_factory_class<KAMOBox2DFrictionJoint>();
  kamo_register_factory_class<KAMOBox2DGearJoint>();
  kamo_register_factory_class<KAMOBox2DMouseJoint>();
  kamo_register_factory_class<KAMOBox2DPrismaticJoint>();
  kamo_register_factory_class<KAMOBox2DPulleyJoint>();
  kamo_register_factory_class<KAMOBox2DRopeJoint>();
  kamo_register_factory_class<KAMOBox2DRevoluteJoint>();
  kamo_register_factory_class<KAMOBox2DWeldJoint>();
  kamo_register_factory_class<KAMOBox2DWheelJoint>();
  kamo_register_factory_class<KAMOBox2DWorld>();
  // Runs once all fourteen physics classes, the world last among them, are registered.
  KAMOBox2DWorld::InstallLayerHooks();
}

// The simulation and every subsystem that draws, in one list: it affirms the
// singletons that others look up before their classes register.
void registerSimClasses() {
  // The device is affirmed first and the render manager last. By the last-affirmed-first rule, the
  // render manager shuts down before the device, and the audio and util singletons affirmed later
  // shut down before both.
  KAMOGfxDevice::Affirm();
  KAMOActionMgr::Affirm();
  KAMOInputMgr::Affirm();
  KAMONodeMgr::Affirm();
  KAMOVertexFormatMgr::Affirm();
  KAMOShaderMgr::Affirm();
  KAMODraw::Affirm();
  KAMODebugLines::Affirm();
  KAMOPartitionResultMgr::Affirm();
  // Must stay ahead of the two hook installs below, which call KAMOSim::Get() with no null check.
  KAMOSim::Affirm();
  KAMORenderMgr::Affirm();
  // The simulation sits below the device: openWindow and getMemoryUsage reach
  // it through hooks.
  KAMOSim::Get()->SetViewSizeFunc([](uint32_t width, uint32_t height) {
    // The device is looked up at each call, not at install. With no device the size is dropped;
    // otherwise a 1024 by 768 view reaches SetSize(1024, 768).
    if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->SetSize(width, height);
  });
  KAMOSim::Get()->SetTextureMemoryFunc([]() -> uint32_t {
    // Answers 0 when no device exists, so the caller always gets a number.
    KAMOGfxDevice* device = KAMOGfxDevice::Get();
    return device ? device->GetTextureMemory() : 0;
  });
  // Points anim curves at the draw singleton's function; KAMODraw was affirmed above.
  KAMOAnimCurve::SetDrawFunc(&KAMODraw::DrawAnimCurve);
  // Decks sit below the scene: they read transform arguments through a hook.
  KAMODeck::SetTransformReader([](KAMOLuaState& state, int index, RKAffine3x4& out) {
    // Null when the argument at index is not a transform; the reader then returns false and leaves
    // out as it was.
    KAMOTransform* transform = state.GetObject<KAMOTransform>(index, true);
    if (!transform) return false;
    // The transform is updated before its matrix is read, so out holds the matrix as that update
    // leaves it.
    transform->ForceUpdate();
    out = transform->GetLocalToWorldMtx();
    return true;
  });

  // Registration starts only after every Affirm above. As a result, each singleton class in this
  // list already has its instance when it registers, except KAMOEnvironment and KAMOEaseType. The
  // list is mostly alphabetical, but its order sets the class ids: sorting it or adding a class
  // mid-list renumbers every class after that point.
  kamo_register_factory_class<KAMOAction>();
  kamo_register_singleton_class<KAMOActionMgr>();
  kamo_register_factory_class<KAMOAnim>();
  kamo_register_factory_class<KAMOAnimCurve>();
  kamo_register_factory_class<KAMOAnimCurveQuat>();
  kamo_register_factory_class<KAMOAnimCurveVec>();
  kamo_register_factory_class<KAMOBoundsDeck>();
  kamo_register_factory_class<KAMOButtonSensor>();
  kamo_register_factory_class<KAMOCamera>();
  kamo_register_factory_class<KAMOCameraAnchor2D>();
  kamo_register_factory_class<KAMOCameraFitter2D>();
  kamo_register_factory_class<KAMOColor>();
  kamo_register_factory_class<KAMOCompassSensor>();
  kamo_register_factory_class<KAMOCoroutine>();
  kamo_register_singleton_class<KAMODebugLines>();
  kamo_register_factory_class<KAMODeckRemapper>();
  kamo_register_singleton_class<KAMODraw>();
  kamo_register_singleton_class<KAMOEnvironment>();
  kamo_register_factory_class<KAMOEaseDriver>();
  kamo_register_singleton_class<KAMOEaseType>();
  kamo_register_factory_class<KAMOFrameBuffer>();
  kamo_register_factory_class<KAMOFrameBufferTexture>();
  kamo_register_singleton_class<KAMOGfxDevice>();
  kamo_register_factory_class<KAMOGfxQuad2D>();
  kamo_register_factory_class<KAMOGfxQuadDeck2D>();
  kamo_register_factory_class<KAMOGfxQuadListDeck2D>();
  kamo_register_factory_class<KAMOGrid>();
  kamo_register_factory_class<KAMOGridDeck2D>();
  kamo_register_factory_class<KAMOGridSpace>();
  kamo_register_factory_class<KAMOGridPathGraph>();
  kamo_register_factory_class<KAMOGridFancy>();
  kamo_register_factory_class<KAMOImage>();
  kamo_register_factory_class<KAMOImageTexture>();
  kamo_register_factory_class<KAMOIndexBuffer>();
  kamo_register_factory_class<KAMOInputDevice>();
  kamo_register_singleton_class<KAMOInputMgr>();
  kamo_register_factory_class<KAMOJoystickSensor>();
  kamo_register_factory_class<KAMOKeyboardSensor>();
  kamo_register_factory_class<KAMOLayer>();
  kamo_register_factory_class<KAMOLayerBridge>();
  kamo_register_factory_class<KAMOLocationSensor>();
  kamo_register_factory_class<KAMOMesh>();
  kamo_register_factory_class<KAMOMotionSensor>();
  kamo_register_factory_class<KAMOMultiTexture>();
  kamo_register_factory_class<KAMOParticleCallbackPlugin>();
  // Both particle emitter kinds register, at their alphabetical places around the other particle
  // classes.
  kamo_register_factory_class<KAMOParticleDistanceEmitter>();
  kamo_register_factory_class<KAMOParticleForce>();
  kamo_register_factory_class<KAMOParticleScript>();
  kamo_register_factory_class<KAMOParticleState>();
  kamo_register_factory_class<KAMOParticleSystem>();
  kamo_register_factory_class<KAMOParticleTimedEmitter>();
  kamo_register_factory_class<KAMOPartition>();
  kamo_register_factory_class<KAMOPathFinder>();
  kamo_register_factory_class<KAMOPathTerrainDeck>();
  kamo_register_factory_class<KAMOPointerSensor>();
  kamo_register_factory_class<KAMOProp>();
  kamo_register_singleton_class<KAMORenderMgr>();
  kamo_register_factory_class<KAMOScissorRect>();
  kamo_register_factory_class<KAMOScriptDeck>();
  kamo_register_factory_class<KAMOScriptNode>();
  kamo_register_factory_class<KAMOShader>();
  kamo_register_singleton_class<KAMOShaderMgr>();
  kamo_register_singleton_class<KAMOSim>();
  kamo_register_factory_class<KAMOStretchPatch2D>();
  kamo_register_factory_class<KAMOSurfaceDeck2D>();
  kamo_register_factory_class<KAMOTexture>();
  kamo_register_factory_class<KAMOTileDeck2D>();
  kamo_register_factory_class<KAMOTimer>();
  kamo_register_factory_class<KAMOTouchSensor>();
  kamo_register_factory_class<KAMOTransform>();
  kamo_register_factory_class<KAMOVecPathGraph>();
  kamo_register_factory_class<KAMOVertexBuffer>();
  kamo_register_factory_class<KAMOVertexFormat>();
  kamo_register_factory_class<KAMOViewport>();
  kamo_register_factory_class<KAMOWheelSensor>();
  // The text and font classes, the pex plugin and the FreeType reader come after the alphabetical
  // run. Keeping them last keeps their ids.
  kamo_register_factory_class<KAMOBitmapFontReader>();
  kamo_register_factory_class<KAMOGlyphCache>();
  kamo_register_factory_class<KAMOFont>();
  kamo_register_factory_class<KAMOStaticGlyphCache>();
  kamo_register_factory_class<KAMOTextBundle>();
  kamo_register_factory_class<KAMOTextBox>();
  kamo_register_factory_class<KAMOTextStyle>();
  kamo_register_factory_class<KAMOParticlePexPlugin>();
  kamo_register_factory_class<KAMOFreeTypeFontReader>();

  // Nothing in this file affirms the environment, so Get may find none, and ProbeSystem then does
  // not run. When it does run, every sim class has already registered.
  if (KAMOEnvironment* environment = KAMOEnvironment::Get()) environment->ProbeSystem();
}

// The audio classes: the system's singleton first. The output itself opens
// with KAMOThrumSystem.initialize and is shut down at exit.
void registerAudioClasses() {
  // Affirmed after all the sim list's singletons, so by the shutdown rule it ends before any of
  // them.
  KAMOThrumSystem::Affirm();
  kamo_register_factory_class<KAMOThrumSampleBuffer>();
  kamo_register_factory_class<KAMOThrumSound>();
  // The singleton class registers after its two factory classes, so those take the earlier ids.
  kamo_register_singleton_class<KAMOThrumSystem>();
}

// The data, file, task and parsing classes. The simulation sits below the
// data services: each update publishes finished tasks through a hook.
void registerUtilClasses() {
  // The subscriber is only affirmed, never registered as a script class. The math and XML parser
  // singletons register below at their places in the list. Affirmed last of all, these three shut
  // down first.
  KAMOMainThreadTaskSubscriber::Affirm();
  KAMOMath::Affirm();
  KAMOXmlParser::Affirm();
  // Relies on registerSimClasses having run. Without a simulation, the hook is silently not
  // installed and updates have nothing to publish finished tasks through.
  if (KAMOSim* sim = KAMOSim::Get()) {
    sim->SetPublishTasksFunc([] {
      // The subscriber is looked up at each publish, so the hook does nothing once no subscriber
      // is found.
      if (KAMOMainThreadTaskSubscriber* subscriber = KAMOMainThreadTaskSubscriber::Get()) subscriber->Publish();
    });
  }

  // Factory and singleton classes are mixed in one list; as elsewhere, the order sets their ids.
  kamo_register_factory_class<KAMODataBuffer>();
  kamo_register_factory_class<KAMODataBufferStream>();
  kamo_register_factory_class<KAMODataIOTask>();
  kamo_register_factory_class<KAMOFileStream>();
  // KAMOFileSystem and KAMOJsonParser register as singletons with no Affirm in this file, while
  // KAMOMath and KAMOXmlParser were affirmed above.
  kamo_register_singleton_class<KAMOFileSystem>();
  kamo_register_factory_class<KAMOHashWriter>();
  kamo_register_singleton_class<KAMOMath>();
  kamo_register_factory_class<KAMOMemStream>();
  kamo_register_factory_class<KAMOStreamReader>();
  kamo_register_factory_class<KAMOStreamWriter>();
  kamo_register_factory_class<KAMOTaskQueue>();
  kamo_register_factory_class<KAMOTaskThread>();
  kamo_register_singleton_class<KAMOJsonParser>();
  kamo_register_factory_class<KAMOParser>();
  kamo_register_singleton_class<KAMOXmlParser>();
}

// The modules' application start and finish hooks; none needs one yet.
void host_call_module_app_hooks() {}
