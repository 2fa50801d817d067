#pragma once
// APlugin: the effect. It owns the engine — the parameter slots and their
// copies, the single program record, the pan processor (the audio path and
// its state), MIDI intake, the settings it reads, the preset library and the
// link to its editor — and answers the host through the VST 2.4 layer.
//
// Threads: the host's audio thread runs processReplacing/processEvents; any
// thread may set or get parameters, switch the program or move chunks; the
// editor calls in from the user-interface thread. Slots are floats written
// whole (Slots.h); work for the audio thread is requested through flags.

#include "core/engine/EditorEngine.h"
#include "core/engine/EditorLink.h"
#include "core/engine/HostClass.h"
#include "core/engine/HostReport.h"
#include "core/engine/MidiEventPool.h"
#include "core/engine/PanProcessor.h"
#include "core/engine/ParameterValues.h"
#include "core/engine/StateChunk.h"
#include "core/midi/ControllerMap.h"
#include "core/model/ParameterTable.h"
#include "core/model/ParameterTexts.h"
#include "core/model/ProgramRecord.h"
#include "core/model/Slots.h"
#include "core/model/TextCodec.h"
#include "core/presets/PresetLibrary.h"
#include "core/presets/ProgramPort.h"
#include "core/settings/SettingsMirror.h"
#include "core/settings/SettingsStore.h"
#include "sys/Dialogs.h"
#include "vst2/Effect.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>

namespace kelvor
{
/// Identity the host reads.
namespace identity
{
constexpr const char* kEffectName = "KELVOR";
constexpr const char* kVendor = "Tolvane";
constexpr const char* kProduct = "KELVOR";
constexpr vst2::VstInt32 kVendorVersion = 0x10000;
constexpr vst2::VstInt32 kUniqueId = vst2::fourCC ("KlVr");
} // namespace identity

class APlugin : public vst2::Effect, public EditorEngine, private ValueSource, private AudioPathLink
{
public:
    /// Construction seams for tests and tools; the defaults are what a host gets.
    struct Options
    {
        std::unique_ptr<sys::Dialogs> dialogs;   ///< null: dialogs that never block (messages to standard error)
        std::filesystem::path configDir;         ///< empty: the user's settings folder
        FolderOpener openFolder;                 ///< "Open Explorer"; empty: the desktop's opener (xdg-open)
    };

    explicit APlugin (vst2::audioMasterCallback host, Options options = {});
    ~APlugin() override;

    // ---- host requests ----
    void setSampleRate (float sampleRate) override;
    void processReplacing (float** inputs, float** outputs, vst2::VstInt32 sampleFrames) override;
    void process (float** inputs, float** outputs, vst2::VstInt32 sampleFrames) override;
    /// A change KELVOR makes itself (editor, menus, presets, MIDI): applied,
    /// and reported to the host at its next idle call.
    void setParameter (vst2::VstInt32 index, float value) override;
    /// A change the user makes in the editor: applied and sent to the host as
    /// automation at once (the caller's thread is the user-interface thread).
    void setParameterAutomated (vst2::VstInt32 index, float value) override;
    /// The host's own change: applied; the host knows it. A changed preset or
    /// folder name is a restored state (see idle).
    void setParameterByHost (vst2::VstInt32 index, float value) override;
    float getParameter (vst2::VstInt32 index) override;
    /// Asks the host for idle calls, where changes are reported.
    void open() override;
    /// The host's idle (user-interface thread): the reference of a restored
    /// state is looked up in the library, and the changes KELVOR made itself
    /// are reported (HostReport).
    bool idle() override;
    void setProgram (vst2::VstInt32 program) override;
    void getProgramName (char* name) override;
    void getParameterLabel (vst2::VstInt32 index, char* text) override;
    void getParameterDisplay (vst2::VstInt32 index, char* text) override;
    void getParameterName (vst2::VstInt32 index, char* text) override;
    bool beginEdit (vst2::VstInt32 index) override;
    bool endEdit (vst2::VstInt32 index) override;
    bool getProgramNameIndexed (vst2::VstInt32 category, vst2::VstInt32 index, char* text) override;
    bool getInputProperties (vst2::VstInt32 index, vst2::VstPinProperties* properties) override;
    bool getOutputProperties (vst2::VstInt32 index, vst2::VstPinProperties* properties) override;
    bool getEffectName (char* name) override;
    bool getVendorString (char* text) override;
    bool getProductString (char* text) override;
    vst2::VstInt32 getVendorVersion() override { return identity::kVendorVersion; }
    std::string hostProduct() const override;
    vst2::VstIntPtr vendorSpecific (vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt) override;
    vst2::VstInt32 canDo (char* text) override;
    vst2::VstInt32 processEvents (vst2::VstEvents* events) override;
    vst2::VstInt32 getChunk (void** data, bool isPreset) override;
    vst2::VstInt32 setChunk (void* data, vst2::VstInt32 byteSize, bool isPreset) override;

    // ---- parameter operations (editor, menus, presets) ----
    /// The current value is at least 0.5 (false for slots out of range).
    bool isOn (int index) const noexcept override { return values.isOn (index); }
    /// The step of a stepped slot (0 for continuous slots and slots out of range).
    int stepIndex (int index) const noexcept override { return values.step (index); }
    void setStep (int index, int step) override;
    void setToDefault (int index) override;
    void switchOn (int index) { setParameterAutomated (index, 1.0f); }
    void switchOff (int index) { setParameterAutomated (index, 0.0f); }
    void nudgeParameter (int index, int delta) override;
    std::string decodeText (int firstSlot, int count, TextPlace source) const;
    void encodeText (const std::string& text, int firstSlot, int count, TextPlace target);
    bool hasPresetName() const;
    bool editorVisible() const noexcept;
    /// "Set to Value": asks for a value in the parameter's unit and applies it.
    void askParameterValue (int index) override;

    // ---- pan position helpers used by the editor ----
    void startSpring() noexcept override { processor.startSpring(); }
    void stopSpring() noexcept override { processor.stopSpring(); }
    float quantizedPan() const noexcept override { return processor.quantizedPan(); }

    // ---- MIDI learn and the controller map (APluginControl.cpp) ----
    // User-interface thread; only the audio parameters (slots 1-19) can be
    // bound, every other index does nothing.
    /// "Latch to MIDI": the next controller (or pitch bend) that arrives is
    /// bound to `index`. Choosing it again while that learn waits gives it up.
    void latchToMidi (int index) noexcept override;
    /// "Unlatch MIDI": frees every entry that drives `index` (in memory and in
    /// the settings) and gives up a learn waiting for it.
    void unlatchMidi (int index) override;
    /// "Set MIDI CC": asks for a controller number (128 = pitch bend) and binds it.
    void setMidiController (int index) override;
    /// "Clear All MIDI": frees every entry; controllers bound afterwards pick
    /// up from the parameters' present values.
    void clearAllMidi() override;
    /// Every parameter picks up from its present value; none is latched.
    void resetPickup() noexcept override;
    /// The slot a learn waits for, 0 while none waits.
    int learnTarget() const noexcept override { return controllers.armedTarget(); }
    /// The controller map as stored (after the learned bindings still queued
    /// for the settings are written).
    ControllerEntries storedControllerMap() override;
    /// Loads a controller-map file the user chooses ("Load ECS").
    void loadEcsFile() override;
    /// Saves the controller map to a file the user chooses ("Save ECS").
    void saveEcsFile() override;
    /// The MIDI input channel dialog: stores an answer 0 (Omni) .. 16, then
    /// reads the channel again.
    void askMidiInputChannel() override;
    /// Takes the stored MIDI input channel into use.
    void readMidiChannel() noexcept;
    /// "Reset Everything": the audio thread forgets the transport state,
    /// restarts the modulator, releases the held notes and reads the MIDI
    /// channel again at the start of its next block. Parameters, presets, the
    /// controller map and the settings stay as they are.
    void resetEverything() noexcept override;
    /// "Set to Random": 0..1 in steps of 1/32767.
    float randomValue() override;

    // ---- editor attachment ----
    /// The editor object registers itself once; the flags follow its window.
    vst2::Effect& hostEffect() noexcept override { return *this; }
    void attachEditor (EditorLink* link, vst2::EditorBase* editorBase) override;
    void setEditorBuilding (bool on) noexcept override { storeRelaxed (editorBuilding, on); }
    void setEditorReady (bool on) noexcept override { storeRelaxed (editorReady, on); }

    // ---- state for the other parts of the core ----
    bool isModified() const noexcept override { return values.isModified(); }
    const HostClass& hostClass() const noexcept { return host; }
    float defaultValue (int index) const noexcept override { return descriptorOf (index).defaultValue; }
    int stepCount (int index) const noexcept override { return descriptorOf (index).stepCount; }
    /// A copy of the program record, read slot by slot.
    ProgramRecord programSnapshot() const { return values.programSnapshot(); }
    float programValue (int index) const noexcept override { return values.programValue (index); }
    sys::Dialogs& dialogs() noexcept override { return *dialogService; }
    SettingsStore& settingsStore() noexcept override { return settings; }
    const SettingsMirror& settingsMirror() const noexcept { return *mirror; }
    const StartupSettings& startupSettings() const noexcept override { return startup; }
    int32_t midiChannel() const noexcept { return loadRelaxed (midiChannelFilter); }
    float tempo() const noexcept { return processor.tempo(); }
    float samplesPerWholeNote() const noexcept { return processor.samplesPerWholeNote(); }
    /// A preset load is asked for, being read, or waiting for the audio thread.
    bool presetLoadPending() const noexcept override { return library && library->loadInProgress(); }
    /// Requests an editor refresh at the audio path's next 16384-sample mark.
    void requestEditorRefresh() noexcept { storeRelaxed (editorRefreshPending, true); }

    // ---- audio-thread state, read by tests and tools on the audio thread ----
    /// The audio path (its modulator, held notes, meters).
    const PanProcessor& panProcessor() const noexcept { return processor; }
    int queuedMidiEvents() const noexcept { return midiPool.queued(); }
    bool bankChangePending() const noexcept { return loadRelaxed (pendingBankChange); }
    int32_t bankChangeFolder() const noexcept { return loadRelaxed (pendingBankFolder); }

    /// The preset library (bank store, commands, deferred loads).
    PresetLibrary& presetLibrary() noexcept override { return *library; }

private:
    /// The preset name carried in the program record's name slots.
    std::string programPresetName() const;
    /// The program's name as hosts see it: the preset name, or the name of
    /// an unnamed preset when there is none (never empty).
    std::string programNameForHost() const;
    /// Not empty and not the "no preset" sentinel.
    static bool isPresetName (const std::string& name) noexcept;
    float valueOf (int index) const noexcept override;
    /// The requests of VendorRequests.h that carry a slot (`value`).
    bool answerVendorRequest (vst2::VstInt32 code, vst2::VstIntPtr value, void* ptr, float opt) const;
    /// Writes controller map entries, after the learned ones still queued.
    void storeMapEntries (std::span<const MapEntryWrite> entries);
    /// setParameter without reporting: clamp, store, tell the editor.
    void applyParameter (int index, float value);
    /// After a restored state: "Revert to Original" goes back to the named
    /// preset as the library stores it (to the restored values when it has no
    /// such preset), and EDIT shows whether the restored values differ from
    /// it. False when the library was busy (the next idle tries again).
    bool adoptRestoredReference();
    /// The caller is the thread of the latest audio block.
    bool onAudioThread() const noexcept;
    /// Reports a change KELVOR made itself (any thread).
    void reportOwnChange (bool automate) noexcept { report.changed (automate); }
    /// Selects program 0 again: applies the program record to every slot and
    /// the audio state, resets the reference and edit copies, records the
    /// preset as recent. What the host's setProgram does after dropping the
    /// requested loads; the library's own selections use it directly.
    /// Nothing while the editor is being built.
    void reselectProgram();
    /// The selection itself, whatever the editor does: for a caller that has
    /// already put a new program record in place and must not leave it half
    /// applied.
    void selectProgramRecord();

    // ---- seams of the preset library ----
    // The bank store is not part of the engine; these calls are where the
    // engine hands it work. They are defined in APluginLibrary.cpp, which the
    // library owns.
    /// Block start: carries out the pending deferred preset loads (first by
    /// folder and index, then by folder and name), clearing each request flag
    /// before its load. Audio thread; not called while a program switch runs.
    /// While the editor is being built the loads wait for a later block.
    void serviceDeferredLoads() noexcept;
    /// MIDI program change with "MidiPreset" on (audio thread): records a
    /// deferred load of that preset of the current folder when it exists.
    void requestProgramChange (int program) noexcept;
    /// The 16384-sample mark after a MIDI bank select (audio thread): selects
    /// the folder of that index.
    void applyBankChange (int folderIndex) noexcept;
    /// A program selection: records the now current preset in the recent list.
    void recordRecentPreset() noexcept;
    /// The host's setProgram or setChunk replaces the program: preset loads
    /// requested before it are dropped.
    void dropRequestedLoads() noexcept;

    /// The library's view of the program (APluginLibrary.cpp).
    class LibraryPort final : public ProgramPort
    {
    public:
        explicit LibraryPort (APlugin& e) : engine (e) {}
        ProgramRecord program() const override;
        void setProgramRecord (const ProgramRecord& record) override;
        void selectProgram() override;
        void programSaved() override;
        void clearParameters (const ProgramRecord& defaults, int count) override;
        void revertToOriginal() override;
        void revertToEdited() override;
        void setProgramNames (const std::string& folder, const std::string& preset) override;

    private:
        APlugin& engine;
    };
    /// Construction: the library scans and loads its start-up preset.
    void startLibrary (FolderOpener openFolder);

    // ---- what the pan processor asks of the engine (audio thread) ----
    /// Deferred preset loads, unless a program switch runs on another thread.
    void blockStarts() noexcept override;
    /// Bank change and editor refresh.
    void housekeepingMark() noexcept override;
    const vst2::VstTimeInfo* hostTime (vst2::VstInt32 filter) noexcept override { return getTimeInfo (filter); }
    EditorLink* visibleEditor() const noexcept override { return editorVisible() ? editorLink : nullptr; }
    void midiEvent (const vst2::VstMidiEvent& e) noexcept override { serviceMidiEvent (e); }

    // ---- MIDI intake (APluginMidi.cpp) ----
    void serviceMidiEvent (const vst2::VstMidiEvent& e) noexcept;
    void controllerEvent (int number, int value) noexcept;
    /// A controller value of map entry `entry` (0..127, 128 pitch bend).
    void mapController (int entry, float x) noexcept;

    // The value arrays and their rules.
    ParameterValues values;
    // What the host has been told, and the own changes waiting to be reported.
    HostReport report;
    // A state the host restored waits for its library reference (idle).
    std::atomic<bool> restoredStatePending { false };
    // The next staged preset comes from a MIDI program or bank change: it is
    // reported without automation.
    std::atomic<bool> midiLoadRequested { false };
    std::atomic<bool> loadingGuard { false };

    HostClass host;
    std::unique_ptr<sys::Dialogs> dialogService;
    SettingsStore settings;
    StartupSettings startup;
    std::unique_ptr<SettingsMirror> mirror;
    ControllerMap controllers;
    std::atomic<int32_t> midiChannelFilter { -1 };
    std::minstd_rand random;

    // Editor link.
    EditorLink* editorLink = nullptr;
    std::atomic<bool> editorBuilding { false };
    std::atomic<bool> editorReady { false };
    std::atomic<bool> editorRefreshPending { false };

    // The three chunk images (host chunks and the bank store's scratch program).
    ChunkImages chunkImages;

    std::atomic<bool> editorRefreshRunning { false };

    // MIDI intake state (audio thread) and the requests it leaves for others.
    MidiEventPool midiPool;
    /// "Reset Everything" reads the MIDI channel again at the next block.
    std::atomic<bool> midiChannelRereadPending { false };
    int32_t lastControllerNumber = -1;
    int32_t lastControllerValue = -1;
    /// The value of the last bank select (controller 32) received, -1 before the first.
    int32_t lastBankSelectValue = -1;
    std::atomic<bool> pendingBankChange { false };
    std::atomic<int32_t> pendingBankFolder { 0 };

    // The audio path and its state.
    PanProcessor processor { values, report, midiPool, *this };

    // The preset library; destroyed first, so its worker stops before the
    // rest of the engine goes. The audio thread of the latest block is
    // remembered so that a program selected on it only records a request.
    LibraryPort libraryPort { *this };
    std::unique_ptr<PresetLibrary> library;
    std::atomic<pthread_t> audioThread {};
    std::atomic<bool> audioThreadKnown { false };
};
} // namespace kelvor
