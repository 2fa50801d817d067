// Standard MIDI Files for kelvor-render: any bytes either give events in time
// order, each a channel message, or a RenderError saying what is wrong.

#include "FuzzCheck.h"

#include "render/MidiFile.h"
#include "render/RenderError.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    try
    {
        const std::vector<render::TimedMidi> events = render::parseMidiFile (std::vector<uint8_t> (data, data + size), "fuzz.mid");
        double last = 0.0;
        for (const render::TimedMidi& e : events)
        {
            FUZZ_CHECK (std::isfinite (e.seconds) && e.seconds >= last);
            FUZZ_CHECK (e.status >= 0x80 && e.status < 0xF0);
            FUZZ_CHECK (e.data1 < 0x80 && e.data2 < 0x80);
            last = e.seconds;
        }
    }
    catch (const render::RenderError&)
    {
    }
    return 0;
}
