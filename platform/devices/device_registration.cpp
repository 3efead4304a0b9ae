/*
 * Describes and writes the devices module's registration: the renderer filters with their pins and
 * merits, and device entries built from the devices found now. Those entries come in a fixed
 * order: V4L2 capture, ALSA capture, a default sound output, then ALSA playback. Registering first
 * clears this module's earlier device entries, so devices that went away drop out. Unregistering
 * removes those entries and the module's classes in one batched write of the settings store.
 */
#include "device_registration.h"

#include "device_classes.h"
#include "device_interfaces.h"
#include "device_list.h"
#include "media_types.h"
#include "settings_store.h"

namespace platform::devices {

namespace {

constexpr DWORD kRendererMerit = 0x800000;  // preferred over the plug-ins' 0x200000
// The categories that unregistering sweeps for this module's device entries.
const CLSID* const kDeviceCategories[] = {&CLSID_VideoInputDeviceCategory, &CLSID_AudioInputDeviceCategory,
                                          &CLSID_AudioRendererCategory};

// The video renderer's input pin, taking RGB24 or RGB32 video.
com::PinInfo videoInput() { return {"Input", true, false, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}, {MEDIATYPE_Video, MEDIASUBTYPE_RGB32}}}; }
com::PinInfo audioInput() { return {"Audio Input pin (rendered)", true, false, false, false, GUID_NULL, "", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}; }
// GUID_NULL as subtype lets the capture pin offer any subtype of the given major type.
com::PinInfo captureOutput(const GUID& major) { return {"Capture", false, true, false, false, GUID_NULL, "", {{major, GUID_NULL}}}; }

// Only entries of these classes are removed on unregistering; other filters in the same categories
// stay.
bool ours(const CLSID& clsid) {
  return clsid == CLSID_AlsaAudioRenderer || clsid == CLSID_V4l2VideoCapture || clsid == CLSID_AlsaAudioCapture;
}

}  // namespace

std::vector<com::FilterInfo> rendererFilterEntries() {
  // The default video renderer gets 0x800001, one above the plain renderer's 0x800000, so it is
  // ranked first.
  return {{CLSID_VideoRendererDefault, "Default Video Renderer", kRendererMerit + 1, {videoInput()}},
          {CLSID_VideoRenderer, "Video Renderer", kRendererMerit, {videoInput()}},
          {CLSID_AlsaAudioRenderer, "Audio Renderer", kRendererMerit, {audioInput()}}};
}

std::vector<com::FilterInfo> deviceFilterEntries(const std::string& videoDirectory) {
  std::vector<com::FilterInfo> entries;
  // One entry per V4L2 node, with the node's path as the entry's instance.
  for (const DeviceEntry& d : listVideoCaptureDevices(videoDirectory))
    entries.emplace_back(CLSID_V4l2VideoCapture, d.friendlyName, kRendererMerit,
                         std::vector{captureOutput(MEDIATYPE_Video)}, CLSID_VideoInputDeviceCategory, d.path);
  for (const DeviceEntry& d : listAlsaDevices(true))
    entries.emplace_back(CLSID_AlsaAudioCapture, d.friendlyName, kRendererMerit,
                         std::vector{captureOutput(MEDIATYPE_Audio)}, CLSID_AudioInputDeviceCategory, d.path);
  // The default device always stands first; it falls back to the null sink.
  entries.emplace_back(CLSID_AlsaAudioRenderer, "Default Sound Output", kRendererMerit, std::vector{audioInput()},
                       CLSID_AudioRendererCategory, "default");
  for (const DeviceEntry& d : listAlsaDevices(false))
    entries.emplace_back(CLSID_AlsaAudioRenderer, d.friendlyName, kRendererMerit, std::vector{audioInput()},
                         CLSID_AudioRendererCategory, d.path);
  return entries;
}

HRESULT registerDevicesModule(std::span<const com::ClassEntry> classes, const std::filesystem::path& module,
                              const std::string& videoDirectory) {
  (void)unregisterDevicesModule({});
  const auto renderers = rendererFilterEntries();
  HRESULT hr = com::registerModule(classes, renderers, module);
  if (FAILED(hr)) return hr;
  for (const com::FilterInfo& entry : deviceFilterEntries(videoDirectory)) {
    // A device whose class this module lacks is not listed.
    bool known = false;
    // With the devices module's own table, only the audio renderer entries pass, since the capture
    // classes are not in it.
    for (const com::ClassEntry& c : classes) known = known || c.clsid == entry.clsid;
    if (!known) continue;
    // The first failing entry ends registering; entries written before it stay.
    hr = com::registerFilter(entry);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT unregisterDevicesModule(std::span<const com::ClassEntry> classes) {
  // The device entries and the module's own in one write of the store,
  // which decides the answer.
  settings::Store::Batch batch(settings::Store::instance(), settings::Hive::ClassesRoot);
  for (const CLSID* category : kDeviceCategories)
    for (const com::FilterInfo& entry : com::enumerateFilters(*category))
      if (ours(entry.clsid)) (void)com::unregisterFilter(entry.clsid, *category, entry.instance);
  // An empty class list removes only the device entries, which is how registering clears them.
  const HRESULT hr = classes.empty() ? S_OK : com::unregisterModule(classes, rendererFilterEntries());
  // A failed hr is returned without committing; otherwise the result is S_OK only when the store
  // write succeeds, and E_FAIL when it does not.
  return FAILED(hr) || batch.commit() ? hr : E_FAIL;
}

}  // namespace platform::devices
