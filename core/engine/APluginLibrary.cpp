// Where the engine and the preset library meet.
//
//   startLibrary          construction: bring a system-wide install's
//                         factory library into the user's bank folder, then
//                         scan the library (the factory
//                         library when the settings name no usable one),
//                         load the first preset of "000 Introduction" (or
//                         say, once the editor opens, that the bank folders
//                         need re-installing);
//   serviceDeferredLoads  block start, audio thread, unless a program switch
//                         runs or the editor is being built: apply a preset
//                         the library's worker has read and staged, then
//                         select program 0;
//   requestProgramChange  MIDI program change (audio thread): hand the
//                         request to the worker;
//   applyBankChange       the 16384-sample mark after a MIDI bank select
//                         (audio thread): hand the folder to the worker;
//   recordRecentPreset    a program selection: add the current preset to the
//                         recent list, on the audio thread only as a request,
//                         on other threads only when the library is free;
//   dropRequestedLoads    the host's setProgram or setChunk: every preset
//                         load requested before it is dropped.
//
// The audio-thread calls store atomics, post a semaphore and copy a staged
// record: they never allocate, lock, wait or touch a file. Host calls never
// wait for the library's lock, so never for a dialog.

#include "core/engine/APlugin.h"

#include "core/presets/LibraryLocation.h"

#include <pthread.h>

namespace kelvor
{
void APlugin::startLibrary (FolderOpener openFolder)
{
    // A system-wide install's factory library reaches the user's own bank
    // folder first (copied at the first start, updated after a new version).
    library::provideUserLibrary();
    startup.helpDir = library::startupHelpDocument (startup.helpDir);
    library = std::make_unique<PresetLibrary> (library::startupBankFolder (startup.bankFolderDir), *dialogService, libraryPort,
                                               openFolder ? std::move (openFolder) : FolderOpener (sys::openWithDesktop));
    library->holdNotice (library::factoryNoticeFile());
    library->startUp();
}

void APlugin::serviceDeferredLoads() noexcept
{
    audioThread.store (pthread_self(), std::memory_order_relaxed);
    audioThreadKnown.store (true, std::memory_order_release);
    // While the editor is being built a program switch is not carried out:
    // the staged preset waits for a block after the building, so that the
    // program record (the caption) never names a preset the sound and the
    // controls do not have.
    if (! library || loadRelaxed (editorBuilding))
        return;
    const ProgramRecord* staged = library->takeStaged();
    if (staged == nullptr)
        return;
    values.setProgramRecord (*staged);
    // Whole even when the building began since the look above.
    selectProgramRecord();
    library->stagedApplied();
    // A load the user chose is automation too; one chosen by MIDI is not.
    reportOwnChange (! midiLoadRequested.exchange (false, std::memory_order_acq_rel));
}

void APlugin::requestProgramChange (int programNumber) noexcept
{
    if (library)
        library->requestProgramChange (programNumber);
    midiLoadRequested.store (true, std::memory_order_release);
}

void APlugin::applyBankChange (int folderIndex) noexcept
{
    if (library)
        library->requestBankChange (folderIndex);
    midiLoadRequested.store (true, std::memory_order_release);
}

void APlugin::recordRecentPreset() noexcept
{
    if (! library)
        return;
    if (onAudioThread())
    {
        library->programSelected();
        return;
    }
    try
    {
        library->recordRecentWithoutWaiting();
    }
    catch (...)
    {
        // Out of memory for a recent-list entry: the list simply misses it.
    }
}

bool APlugin::onAudioThread() const noexcept
{
    return audioThreadKnown.load (std::memory_order_acquire)
           && pthread_equal (audioThread.load (std::memory_order_relaxed), pthread_self());
}

void APlugin::dropRequestedLoads() noexcept
{
    if (library)
        library->discardRequestedLoads();
}

// ---------------------------------------------------------------- the library's view of the program

ProgramRecord APlugin::LibraryPort::program() const { return engine.programSnapshot(); }

void APlugin::LibraryPort::setProgramRecord (const ProgramRecord& record)
{
    // The user's latest load wins over every load requested before it.
    engine.dropRequestedLoads();
    engine.values.setProgramRecord (record);
}

void APlugin::LibraryPort::selectProgram()
{
    engine.reselectProgram();
    engine.reportOwnChange (true);
}

void APlugin::LibraryPort::programSaved() { engine.values.programSaved(); }

void APlugin::LibraryPort::clearParameters (const ProgramRecord& defaults, int count)
{
    engine.values.clear (defaults, count);
    engine.requestEditorRefresh();
    engine.reportOwnChange (true);
}

void APlugin::LibraryPort::revertToOriginal()
{
    engine.values.revertToOriginal();
    engine.requestEditorRefresh();
    engine.reportOwnChange (true);
}

void APlugin::LibraryPort::revertToEdited()
{
    // The edit copy becomes the program and every value goes through the
    // engine again; the reference copy stays, so "original" still reverts.
    engine.values.editCopyToProgram();
    for (int i = 0; i < kNumParams; ++i)
        engine.applyParameter (i, engine.values.programValue (i));
    engine.values.setModified (true);
    engine.requestEditorRefresh();
    engine.reportOwnChange (true);
}

void APlugin::LibraryPort::setProgramNames (const std::string& folder, const std::string& preset)
{
    engine.values.setProgramNames (folder, preset);
    engine.reportOwnChange (true);
}
} // namespace kelvor
