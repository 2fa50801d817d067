#pragma once
// Two ways to run the audio engine in a test: through KELVOR.so's entry point
// as a host does (HostRig), or on an APlugin constructed in the test process
// (EngineRig), where the modulator, the MIDI pool and the pending requests
// can be looked at sample by sample.

#include "TempDir.h"
#include "core/engine/APlugin.h"
#include "core/model/ParameterTable.h"
#include "host/Host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audiotest
{
/// The normalized value of step `step` of a stepped slot: (s + 0.1)/scale.
float stepValue (int slot, int step);

struct Stereo
{
    std::vector<float> left, right;
};

/// KELVOR.so loaded and started the way a host does it.
class HostRig
{
public:
    explicit HostRig (const std::string& vendor = "Tolvane Test Host", const std::string& product = "kelvor-host",
                      float sampleRate = 44100.0f);

    host::Plugin& fx() { return *plugin; }
    host::Host& host() { return hostObject; }
    void set (int slot, float value) { plugin->setParameter (slot, value); }
    float get (int slot) { return plugin->getParameter (slot); }

    /// Runs the input through processReplacing in blocks of `block` samples.
    Stereo process (const std::vector<float>& left, const std::vector<float>& right, int block = 512);
    /// The same signal on both inputs.
    Stereo process (const std::vector<float>& mono, int block = 512) { return process (mono, mono, block); }
    /// Silence in blocks of one sample; the pan position (slot 3) after each.
    std::vector<float> panTrace (int samples);

private:
    host::Module module;
    host::Host hostObject;
    std::unique_ptr<host::Plugin> plugin;
};

/// An APlugin in the test process, with settings in a temporary folder and a
/// host that answers time information.
class EngineRig
{
public:
    /// prepare: writes settings the engine reads when it starts (a library, a
    /// help document); `hostProduct` is the product string the host answers
    /// with (it decides whether state chunks are exchanged).
    explicit EngineRig (const std::function<void (kelvor::SettingsStore&)>& prepare = {}, std::string hostProduct = "engine rig");
    ~EngineRig();

    kelvor::APlugin& fx() { return *plugin; }
    kelvor::APlugin* operator->() { return plugin.get(); }
    kelvor::SettingsStore& settings() { return plugin->settingsStore(); }
    /// The time information the host answers with (tempo 120, not playing).
    vst2::VstTimeInfo timeInfo {};
    /// False: the host answers a time request with nothing.
    bool answersTime = true;
    /// The host's product name: it decides whether state chunks are
    /// exchanged, and an editor opened later reads it.
    std::string product;
    /// What the plug-in told the host from the rig's thread: automation and edit gestures.
    std::vector<host::AutomationEvent> automation;
    std::vector<host::EditEvent> edits;
    /// The folders "Open Explorer" opened (nothing is started on the desktop).
    std::vector<std::string> openedFolders;

    void set (int slot, float value) { plugin->setParameter (slot, value); }
    void setStep (int slot, int step) { plugin->setParameter (slot, stepValue (slot, step)); }
    /// One processReplacing call of `frames` samples of a constant input.
    void process (int frames, float input = 0.0f);
    void send (host::MidiEventList& events) { plugin->processEvents (events.events()); }
    const Stereo& output() const { return out; }

private:
    testsupport::TempDir dir;
    std::unique_ptr<kelvor::APlugin> plugin;
    Stereo in, out;
};
} // namespace audiotest
