#pragma once
// The host state chunk: a 1056-byte copy of the program record (256
// little-endian floats, then the 32-byte name), with no header. Whether a host
// is offered a chunk at all, and through which of the engine's images it
// travels, depends on the host class (HostClass.h); every other host keeps
// the state as the 256 parameter values.
//
// This file holds the policy table and the bounded copies between a program
// record and a chunk image; APlugin::getChunk/setChunk apply them.

#include "core/engine/HostClass.h"
#include "core/model/ProgramRecord.h"

#include <cstddef>

namespace kelvor
{
/// Which image a chunk request goes through, or none (no data / ignored).
enum class ChunkImage
{
    none,
    bank,
    preset
};

/// What each of the four chunk calls does for one host class.
struct ChunkPolicy
{
    ChunkImage getBank = ChunkImage::none;
    ChunkImage getPreset = ChunkImage::none;
    ChunkImage setBank = ChunkImage::none;
    ChunkImage setPreset = ChunkImage::none;

    ChunkImage get (bool isPreset) const noexcept { return isPreset ? getPreset : getBank; }
    ChunkImage set (bool isPreset) const noexcept { return isPreset ? setPreset : setBank; }
};

/// The policy of a host class. The MASCHINE host takes precedence; the KORE
/// host has the chunk flag on but exchanges no chunk, like an ordinary host.
ChunkPolicy chunkPolicyFor (const HostClass& host) noexcept;

/// The engine's three 1056-byte images: the two the host reads chunks from
/// (valid until the next getChunk through the same image) and the bank
/// store's scratch program.
struct ChunkImages
{
    ProgramRecord bank {};
    ProgramRecord preset {};
    ProgramRecord scratch {};

    ProgramRecord& of (ChunkImage which) noexcept { return which == ChunkImage::preset ? preset : bank; }
};

/// Copies the host's chunk bytes into `image`. The byte count bounds the
/// read: a null pointer, fewer than 1056 bytes, or a value that is not a
/// number (or infinite) leaves `image` untouched and answers false. Extra
/// bytes are ignored. The name is taken up to its terminator, at most 31
/// characters, and always terminated.
bool readChunk (const void* data, std::size_t byteCount, ProgramRecord& image) noexcept;
} // namespace kelvor
