/*
 * Holds a fixed number of sensor slots, creates sensors by type code and owns them through
 * AcquireMember and ReleaseMember. Each sensor is exposed as a field of the device's script
 * userdata, named after the sensor. ResetSensors clears per-step state in every filled slot.
 */
#include "sim/KAMOInputDevice.h"

#include "sim/KAMOButtonSensor.h"
#include "sim/KAMOCompassSensor.h"
#include "sim/KAMOJoystickSensor.h"
#include "sim/KAMOKeyboardSensor.h"
#include "sim/KAMOLocationSensor.h"
#include "sim/KAMOMotionSensor.h"
#include "sim/KAMOPointerSensor.h"
#include "sim/KAMOTouchSensor.h"
#include "sim/KAMOWheelSensor.h"

KAMOInputDevice::~KAMOInputDevice() { ReleaseSensors(); }

void KAMOInputDevice::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getExtendedName", &_getExtendedName},
      {"new", &kamo_new_unsupported},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOInputDevice::ReleaseSensors() {
  for (KAMOSensor* sensor : sensors_) {
    if (sensor) ReleaseMember(sensor);
  }
  sensors_.Clear();
}

void KAMOInputDevice::ReserveSensors(uint8_t count) {
  ReleaseSensors();
  sensors_.Init(count);
  // Unset slots stay null, and ReleaseSensors and ResetSensors skip them.
  for (KAMOSensor*& sensor : sensors_) sensor = nullptr;
}

KAMOSensor* KAMOInputDevice::CreateSensor(uint32_t type) {
  switch (type) {
    case KAMOSensor::BUTTON:
      return new KAMOButtonSensor();
    case KAMOSensor::COMPASS:
      return new KAMOCompassSensor();
    case KAMOSensor::JOYSTICK:
      return new KAMOJoystickSensor();
    case KAMOSensor::KEYBOARD:
      return new KAMOKeyboardSensor();
    case KAMOSensor::MOTION:
      return new KAMOMotionSensor();
    case KAMOSensor::LOCATION:
      return new KAMOLocationSensor();
    case KAMOSensor::POINTER:
      return new KAMOPointerSensor();
    case KAMOSensor::TOUCH:
      return new KAMOTouchSensor();
    case KAMOSensor::WHEEL:
      return new KAMOWheelSensor();
    default:
      // An unknown type yields null, and SetSensor then changes nothing.
      return nullptr;
  }
}

void KAMOInputDevice::SetSensor(uint8_t index, const char* name, uint32_t type) {
  if (index >= sensors_.Size()) return;
  KAMOSensor* sensor = CreateSensor(type);
  if (!sensor) return;
  sensor->SetTypeID(type);
  sensor->SetName(name);
  // The old sensor is released only once a replacement exists.
  if (KAMOSensor* old = sensors_[index]) ReleaseMember(old);
  sensors_[index] = sensor;
  AcquireMember(sensor);

  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // Without a valid main state, the sensor is stored but gets no script field.
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  if (!PushUserdata(state)) return;
  sensor->PushUserdata(state);
  // The field takes the sensor's name, so a second sensor with the same name replaces the first
  // one's field.
  lua_setfield(state, -2, sensor->GetName().c_str());
}

KAMOSensor* KAMOInputDevice::GetSensor(uint8_t sensor) const {
  // Out-of-range indexes give null.
  return sensor < sensors_.Size() ? sensors_[sensor] : nullptr;
}

void KAMOInputDevice::ResetSensors() {
  for (KAMOSensor* sensor : sensors_) {
    // For a button, Reset clears the went-down and went-up bits.
    if (sensor) sensor->Reset();
  }
}

// getExtendedName(device) -> the device's extended name
int KAMOInputDevice::_getExtendedName(lua_State* L) {
  KAMO_LUA_SETUP(KAMOInputDevice, "U")
  state.PushString(self->extendedName_);
  return 1;
}
