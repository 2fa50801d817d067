#pragma once
// The audio path written the plain way: one sample at a time, every step in
// the order the pan processor defines it, with a modulator, a Doppler line
// (double-ended queues of stamps and samples, as the line is defined) and a
// MIDI queue (records counted down one sample at a time, none beyond its
// block) of its own. It
// shares nothing with the engine but the tables and constants of the
// parameter model and the audio path, and serves as the oracle that the
// engine's block-wise path is compared with.
//
// The model covers what reaches the audio path: parameter values, program
// switches and chunks, sample rate, host time, MIDI notes, controllers
// (mapping, learn and capture) and pitch bend, the editor hand-overs. MIDI
// program change and bank select only ask the preset library for work, which
// has no library to do it in a test: the model leaves them out.

#include "core/model/ProgramRecord.h"
#include "vst2/Abi.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace audiotest
{
class ReferenceEngine
{
public:
    /// What the engine hands its editor from the audio thread.
    struct EditorCall
    {
        enum Kind
        {
            parameter,
            meters,
            refresh
        } kind;
        int index;
        std::array<float, 4> values;
        /// Bit for bit (a NaN meter is one value like any other here).
        bool operator== (const EditorCall& o) const
        {
            return kind == o.kind && index == o.index && std::memcmp (values.data(), o.values.data(), sizeof (float) * 4) == 0;
        }
    };

    ReferenceEngine();

    // ---- what the host or the editor does between blocks ----
    void setParameter (int index, float value);
    /// getParameter.
    float parameter (int index) const;
    float programValue (int index) const { return program[(size_t) index]; }
    void setSampleRate (float rate);
    /// setProgram(0): the program record becomes the current values.
    void setProgram();
    /// setChunk: the record replaces the program, then program 0 is selected.
    void setChunk (const kelvor::ProgramRecord& record);
    void startSpring();
    void latchToMidi (int slot);
    /// "MidiCapture" in the settings.
    void setCapture (bool on) { capture = on; }
    /// A MIDI event as processEvents receives it.
    void addMidi (int deltaFrames, unsigned char status, unsigned char data1, unsigned char data2);

    /// processReplacing; `time` is what the host answers a time request with
    /// (null: nothing).
    void process (const float* inL, const float* inR, float* outL, float* outR, int frames, const vst2::VstTimeInfo* time);

    float quantizedPan() const;
    const std::array<float, 4>& meters() const { return meter; }
    bool modulatorRunning() const { return lazy.running; }
    float modulatorPhase() const { return lazy.phase; }

    /// An editor window is open (it gets the hand-overs, and the pan
    /// slider's display value is smoothed for it).
    bool editorOpen = true;
    /// Calls made while processing.
    std::vector<EditorCall> editorCalls;

private:
    struct Modulator
    {
        bool running = false, fresh = false;
        float rate = 44100.0f, offset = 0.0f, increment = 0.0f, phase = 0.0f, previous = 0.0f, coefficient = 0.0f;
        std::vector<float> sine;

        Modulator();
        void initialize (float sampleRate);
        void restart (int mode, int trigger);
        void start (int mode);
        void stop() { running = false; }
        void triggerValue (int value, int mode);
        void setSmoothing (float x);
        void setRate (float speed, bool sync, float tempo, float multiplier);
        float output (int mode);
    };

public:
    /// The Doppler line sample by sample: a queue of (stamp, sample) per
    /// channel (also the oracle of the block-wise line's own test).
    struct DelayLine
    {
        struct Channel
        {
            std::deque<double> stamps, samples;
            float effective = 0.0f;
            double step = 0.0, acc = 0.0;
        };
        float rate = 44100.0f;
        Channel channels[2];

        DelayLine() { initialize (44100.0f); }
        void initialize (float sampleRate);
        void setDelay (float delayL, float delayR);
        void process (float inL, float inR, float& outL, float& outR);
    };

private:

    struct MidiRecord
    {
        int32_t deltaFrames = -99;
        unsigned char status = 0, data1 = 0, data2 = 0;
    };

    int step (int index) const;
    bool on (int index) const { return current[(size_t) index] >= 0.5f; }
    void beginBlock();
    void serviceMidi();
    void midiEvent (const MidiRecord& r);
    void mapController (int cc, float x);
    void readHostTime (const vst2::VstTimeInfo* time);
    void stopSpring() { springActive = false; }
    void processSample (float inL, float inR, float& outL, float& outR, const vst2::VstTimeInfo* time);

    std::array<float, kelvor::kNumParams> current {}, program {};

    // Audio state.
    float tempo = 120.0f, wholeNote = 240.0f * 44100.0f / 120.0f;
    float sampleRate = 44100.0f, audioRate = 44100.0f, pendingRate = 44100.0f;
    bool ratePending = false, resetPending = false, refreshPending = false;
    bool springActive = false;
    float springPosition = 0.5f, springRate = 0.0f, shownPan = 0.0f;
    float volume = 0.75f, leftGain = 1.0f, rightGain = 1.0f, lazyPhase = 0.0f, dopplerAmount = 0.5f;
    int transport = -1;
    uint32_t counter = 0;
    std::array<float, 4> meter {};
    int quantization = 0, divisor = 0, springTime = 0, restPosition = 0, lazyMode = 0, lazyTrigger = 0;
    bool lazyOn = false, tempoSync = true;
    Modulator lazy;
    DelayLine doppler;

    // MIDI.
    std::array<MidiRecord, 251> records {};
    int queued = 0;
    std::array<bool, 128> held {};
    std::array<int32_t, 129> map {};
    std::array<float, kelvor::kNumParams> pickup {};
    std::array<bool, kelvor::kNumParams> latched {};
    bool learnArmed = false, capture = true;
    int learnTarget = 0;
};
} // namespace audiotest
