// Where the engine hands work to the preset library (the bank store). The
// engine calls these four functions at fixed points:
//
//   serviceDeferredLoads  block start, audio thread, unless a program switch
//                         runs (loadingGuard): carry out the pending deferred
//                         loads, by folder and index first, then by name;
//   requestProgramChange  MIDI program change with "MidiPreset" on, audio
//                         thread: record a deferred load of that preset of the
//                         current folder, if it exists;
//   applyBankChange       the 16384-sample mark after a MIDI bank select,
//                         audio thread: select the folder of that index;
//   recordRecentPreset    setProgram: add the current preset to the recent list.
//
// The audio-thread calls must not allocate, lock, wait or do I/O: they apply
// staged records and record requests. The library owns this file; until it
// exists there is nothing to do.

#include "core/engine/APlugin.h"

namespace kelvor
{
void APlugin::serviceDeferredLoads() noexcept {}

void APlugin::requestProgramChange (int) noexcept {}

void APlugin::applyBankChange (int) noexcept {}

void APlugin::recordRecentPreset() noexcept {}
} // namespace kelvor
