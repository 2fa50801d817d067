#pragma once
// The audio thread's view of the settings (docs/ARCHITECTURE.md, "Threads").
// The audio thread never touches the file system: it reads the
// MIDI switches and the channel from atomics here, and hands controller-map
// writes (MIDI learn) to a queue here.
//
// One worker thread per mirror, every kPollInterval:
//   1. performs the queued map writes (SettingsStore::writeMapEntry);
//   2. compares the main key file's change stamp with the last one seen and,
//      when it changed, re-reads the values into the atomics.
// So a write made by another process or another store object shows within
// about kPollInterval. A write made through the store this mirror was built
// with refreshes the mirror at once, on the writing thread.
//
// Audio-thread functions (the readers and requestMapWrite) are noexcept,
// lock-free and allocation-free. Everything else is for other threads.

#include "core/settings/SettingsStore.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kelvor
{
class SettingsMirror final : private SettingsStore::Listener
{
public:
    static constexpr uint32_t kQueueCapacity = 256;
    static constexpr std::chrono::milliseconds kPollInterval { 200 };

    /// Reads the values now and starts the worker. `store` must outlive the mirror.
    explicit SettingsMirror (SettingsStore& store);
    /// Stops and joins the worker (promptly), then performs the writes still queued.
    ~SettingsMirror() override;
    SettingsMirror (const SettingsMirror&) = delete;
    SettingsMirror& operator= (const SettingsMirror&) = delete;

    // Audio thread: the values as last read.
    bool midiPreset() const noexcept { return preset.load (std::memory_order_relaxed); }
    bool midiBank() const noexcept { return bank.load (std::memory_order_relaxed); }
    bool midiCapture() const noexcept { return capture.load (std::memory_order_relaxed); }
    /// The decoded channel filter: -1 = omni, 0..15 = one channel.
    int32_t midiChannel() const noexcept { return channel.load (std::memory_order_relaxed); }

    /// Audio thread (one producer at a time): queues writeMapEntry (slot, parameter).
    /// Wait-free; false when the slot is out of range or the queue is full (dropped).
    bool requestMapWrite (int slot, int32_t parameter) noexcept;

    /// Non-audio threads: re-reads the main key now.
    void refreshNow() noexcept;
    /// Non-audio threads: performs the queued map writes now (before the worker would).
    void flushMapWrites() noexcept;
    /// How many map writes were dropped because the queue was full.
    uint32_t droppedMapWrites() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    struct MapWrite
    {
        int32_t slot;
        int32_t parameter;
    };

    void mainKeyWritten() noexcept override;
    void refresh (bool force) noexcept;
    void run() noexcept;

    SettingsStore& store;

    std::atomic<bool> preset { true }, bank { true }, capture { true };
    std::atomic<int32_t> channel { -1 };
    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);

    // Single-producer single-consumer ring; head and tail count up forever.
    std::array<MapWrite, kQueueCapacity> ring {};
    alignas (64) std::atomic<uint32_t> head { 0 }; // written by the producer
    alignas (64) std::atomic<uint32_t> tail { 0 }; // written by the consumer
    std::atomic<uint32_t> dropped { 0 };
    static_assert (std::atomic<uint32_t>::is_always_lock_free);
    std::mutex consumerMutex; // the worker and flushMapWrites take turns as the consumer

    std::mutex refreshMutex; // one refresh at a time, so the newest read is stored last
    sys::SettingsStamp lastStamp;
    bool haveStamp = false;

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread worker; // last: started when everything above exists
};
} // namespace kelvor
