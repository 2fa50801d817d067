#include "core/settings/SettingsMirror.h"

namespace kelvor
{
SettingsMirror::SettingsMirror (SettingsStore& s) : store (s)
{
    store.addListener (this);
    refresh (true);
    try
    {
        worker = std::thread ([this] { run(); });
    }
    catch (...)
    {
        store.removeListener (this);
        throw;
    }
}

SettingsMirror::~SettingsMirror()
{
    store.removeListener (this); // waits for a notification in progress
    {
        std::lock_guard<std::mutex> g (wakeMutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    flushMapWrites(); // what the audio thread queued last is not lost
}

bool SettingsMirror::requestMapWrite (int slot, int32_t parameter) noexcept
{
    if (slot < 0 || slot >= settings::kControllerSlots)
        return false;
    const uint32_t h = head.load (std::memory_order_relaxed);
    const uint32_t t = tail.load (std::memory_order_acquire);
    if (h - t >= kQueueCapacity)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    ring[h % kQueueCapacity] = { slot, parameter };
    head.store (h + 1, std::memory_order_release);
    return true;
}

void SettingsMirror::flushMapWrites() noexcept
{
    try
    {
        std::lock_guard<std::mutex> g (consumerMutex);
        uint32_t t = tail.load (std::memory_order_relaxed);
        const uint32_t h = head.load (std::memory_order_acquire);
        while (t != h)
        {
            const MapWrite w = ring[t % kQueueCapacity];
            tail.store (++t, std::memory_order_release); // the entry may be reused now
            store.writeMapEntry (w.slot, w.parameter);   // a failed write is ignored
        }
    }
    catch (...)
    {
    }
}

void SettingsMirror::refreshNow() noexcept { refresh (true); }

void SettingsMirror::mainKeyWritten() noexcept { refresh (true); }

void SettingsMirror::refresh (bool force) noexcept
{
    try
    {
        std::lock_guard<std::mutex> g (refreshMutex);
        // The stamp is taken before the read: a change that lands in between
        // is read now and, its stamp being newer, read once more next time.
        const sys::SettingsStamp stamp = store.mainStamp();
        if (! force && haveStamp && stamp == lastStamp)
            return;
        const MidiSwitches s = store.readMidiSwitches();
        preset.store (s.midiPreset, std::memory_order_relaxed);
        bank.store (s.midiBank, std::memory_order_relaxed);
        capture.store (s.midiCapture, std::memory_order_relaxed);
        channel.store (s.midiChannel, std::memory_order_relaxed);
        lastStamp = stamp;
        haveStamp = true;
    }
    catch (...)
    {
    }
}

void SettingsMirror::run() noexcept
{
    std::unique_lock<std::mutex> lock (wakeMutex);
    while (! stopping)
    {
        lock.unlock();
        flushMapWrites();
        refresh (false);
        lock.lock();
        wake.wait_for (lock, kPollInterval, [this] { return stopping; });
    }
}
} // namespace kelvor
