/*
 * Owns the input devices and turns host input into sensor state. Each Enqueue call checks its
 * target through BeginRecord, which appends a three-byte header (device, sensor, type), and the
 * sensor class then appends the payload. Update resets every sensor and replays the queue, handing
 * each record to the sensor it names. SetDevice also publishes each device to scripts as a field
 * of the class table.
 */
#include "sim/KAMOInputMgr.h"

#include "script/KAMOHold.h"
#include "sim/KAMOButtonSensor.h"
#include "sim/KAMOCompassSensor.h"
#include "sim/KAMOJoystickSensor.h"
#include "sim/KAMOKeyboardSensor.h"
#include "sim/KAMOLocationSensor.h"
#include "sim/KAMOMotionSensor.h"
#include "sim/KAMOPointerSensor.h"
#include "sim/KAMOTouchSensor.h"
#include "sim/KAMOWheelSensor.h"

KAMOInputMgr::~KAMOInputMgr() { ReleaseDevices(); }

// Empty slots, which ReserveDevices leaves null, are skipped; each set device gives back the
// reference AcquireMember took in SetDevice.
void KAMOInputMgr::ReleaseDevices() {
  for (KAMOInputDevice* device : devices_) {
    if (device) ReleaseMember(device);
  }
  devices_.Clear();
}

void KAMOInputMgr::ReserveDevices(uint8_t count) {
  ReleaseDevices();
  devices_.Init(count);
  // Every slot starts null so that ReleaseDevices, Update and GetDevice callers can tell an unset
  // slot from a device.
  for (KAMOInputDevice*& device : devices_) device = nullptr;
}

void KAMOInputMgr::SetDevice(uint8_t index, const char* name) {
  // An out-of-range index returns before anything is allocated.
  if (index >= devices_.Size()) return;
  auto* device = new KAMOInputDevice();
  device->SetName(name);
  // Replacing a filled slot releases the device that was there before.
  if (KAMOInputDevice* old = devices_[index]) ReleaseMember(old);
  devices_[index] = device;
  AcquireMember(device);

  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // Without a runtime or a valid main state, the device is kept in the table but gets no script
  // field.
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  // Bound even when there is no class table to publish it in (its class has
  // gone at shutdown): only a collected object is deleted on its last release.
  device->PushUserdata(state);
  PushClassTable(state);
  if (!lua_istable(state, -1)) return;
  // Stack is userdata, table: copying the userdata to the top lets lua_setfield(-2) store it as
  // table[name].
  lua_pushvalue(state, -2);
  lua_setfield(state, -2, device->GetName().c_str());
}

KAMOInputDevice* KAMOInputMgr::GetDevice(uint8_t device) const {
  // For example, device 3 with three slots is out of range and gives null.
  return device < devices_.Size() ? devices_[device] : nullptr;
}

void KAMOInputMgr::ReserveSensors(uint8_t device, uint8_t count) {
  // An unknown device index is ignored, as is any bad sensor slot inside the device.
  if (KAMOInputDevice* target = GetDevice(device)) target->ReserveSensors(count);
}

void KAMOInputMgr::SetSensor(uint8_t device, uint8_t sensor, const char* name, uint32_t type) {
  if (KAMOInputDevice* target = GetDevice(device)) target->SetSensor(sensor, name, type);
}

void KAMOInputMgr::SetConfigurationName(const char* name) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  PushClassTable(state);
  if (!lua_istable(state, -1)) return;
  // A null name is stored as the empty string.
  state.PushCString(name ? name : "");
  lua_setfield(state, -2, "configuration");
}

bool KAMOInputMgr::BeginRecord(uint8_t device, uint8_t sensor, uint32_t type) {
  KAMOInputDevice* target = GetDevice(device);
  if (!target || !target->IsActive()) return false;
  KAMOSensor* receiver = target->GetSensor(sensor);
  // All checks happen before any write, so a rejected record leaves no bytes in the queue.
  if (!receiver || receiver->GetTypeID() != type) return false;
  queue_.WriteU8(device);
  queue_.WriteU8(sensor);
  // Only the low byte of the type goes into the header; Update compares that byte with GetTypeID.
  queue_.WriteU8(static_cast<uint8_t>(type));
  return true;
}

void KAMOInputMgr::EnqueueButtonEvent(uint8_t device, uint8_t sensor, bool down) {
  // The payload is written only after an accepted header, so each header in the queue has its
  // payload right behind it.
  if (BeginRecord(device, sensor, KAMOSensor::BUTTON)) KAMOButtonSensor::WriteEvent(queue_, down);
}

void KAMOInputMgr::EnqueueKeyboardEvent(uint8_t device, uint8_t sensor, uint32_t keyCode, bool down) {
  if (BeginRecord(device, sensor, KAMOSensor::KEYBOARD)) KAMOKeyboardSensor::WriteEvent(queue_, keyCode, down);
}

void KAMOInputMgr::EnqueuePointerEvent(uint8_t device, uint8_t sensor, int32_t x, int32_t y) {
  if (BeginRecord(device, sensor, KAMOSensor::POINTER)) KAMOPointerSensor::WriteEvent(queue_, x, y);
}

void KAMOInputMgr::EnqueueCompassEvent(uint8_t device, uint8_t sensor, float heading) {
  if (BeginRecord(device, sensor, KAMOSensor::COMPASS)) KAMOCompassSensor::WriteEvent(queue_, heading);
}

void KAMOInputMgr::EnqueueJoystickEvent(uint8_t device, uint8_t sensor, float x, float y) {
  if (BeginRecord(device, sensor, KAMOSensor::JOYSTICK)) KAMOJoystickSensor::WriteEvent(queue_, x, y);
}

void KAMOInputMgr::EnqueueMotionEvent(uint8_t device, uint8_t sensor, float x, float y, float z) {
  if (BeginRecord(device, sensor, KAMOSensor::MOTION)) KAMOMotionSensor::WriteEvent(queue_, x, y, z);
}

void KAMOInputMgr::EnqueueLocationEvent(uint8_t device, uint8_t sensor, const double wide[3], const float narrow[3]) {
  if (BeginRecord(device, sensor, KAMOSensor::LOCATION)) KAMOLocationSensor::WriteEvent(queue_, wide, narrow);
}

void KAMOInputMgr::EnqueueTouchEvent(uint8_t device, uint8_t sensor, uint32_t event, uint32_t touchId, float x, float y,
                                     float time) {
  if (BeginRecord(device, sensor, KAMOSensor::TOUCH)) KAMOTouchSensor::WriteEvent(queue_, event, touchId, x, y, time);
}

void KAMOInputMgr::EnqueueWheelEvent(uint8_t device, uint8_t sensor, float delta) {
  if (BeginRecord(device, sensor, KAMOSensor::WHEEL)) KAMOWheelSensor::WriteEvent(queue_, delta);
}

void KAMOInputMgr::Update() {
  for (KAMOInputDevice* device : devices_) {
    // Resetting before the replay means per-step state, such as keys that went down, reflects only
    // the records replayed now.
    if (device) device->ResetSensors();
  }
  // The replayed records are dropped however the replay is left (a script
  // error in a callback may unwind through it), so none is replayed twice.
  struct End {
    KAMOInputQueue& queue;
    ~End() { queue.EndReplay(); }
  } end{queue_};
  // The replay window is fixed here; records enqueued by callbacks during the loop wait for the
  // next Update.
  queue_.BeginReplay();
  while (queue_.HasUnreadRecords()) {
    // The header is read in the order BeginRecord wrote it: device, sensor, then type.
    uint8_t device = queue_.ReadU8();
    uint8_t sensor = queue_.ReadU8();
    uint8_t type = queue_.ReadU8();
    KAMOInputDevice* target = GetDevice(device);
    KAMOSensor* receiver = target ? target->GetSensor(sensor) : nullptr;
    if (receiver && receiver->GetTypeID() == type) {
      // The callback may replace sensors; keep this one alive while it reads.
      KAMOHold<KAMOSensor> hold(receiver);
      // HandleEvent must read exactly its own payload, so that the next header starts at the
      // cursor.
      receiver->HandleEvent(queue_);
    } else {
      // Its sensor went away or changed kind since it was queued.
      KAMOSensor::SkipPayload(type, queue_);
    }
  }
}
