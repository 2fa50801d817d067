/*
 * A small LV2 host on lilv. The Lv2Plugin constructor loads the world, finds the plug-in by URI,
 * refuses it if it requires features beyond the four this host offers, passes block lengths and
 * sample rate as options, instantiates it, connects every port to host-owned buffers and activates
 * it. set() writes an input control port directly or queues a patch:Set message for a writable
 * parameter. run() copies audio in, prepares the atom ports (the first input one carries the
 * queued messages once), runs the instance and copies audio out. UridMap numbers URIs and serves
 * urid:map and urid:unmap through C callbacks.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lv2render
{
namespace
{
/// Room for the atom ports' events when the plug-in names no minimum size.
constexpr uint32_t kDefaultAtomBufferBytes = 8192;

constexpr const char* kRdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
} // namespace

UridMap::UridMap()
{
    // The C callbacks reach this object through its handle, so the map must stay where it is;
    // copying is deleted for that reason.
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); };
}

// A known URI gets its old number back; a new one gets its 1-based position in `uris`, so the
// first URI mapped is 1, the second 2, and 0 is never handed out.
LV2_URID UridMap::map (const std::string& uri)
{
    const auto found = ids.find (uri);
    if (found != ids.end())
        return found->second;
    uris.push_back (uri);
    const auto id = (LV2_URID) uris.size();
    ids.emplace (uri, id);
    return id;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    // 0 and numbers beyond those handed out unmap to nullptr.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

Lv2Plugin::Lv2Plugin (const std::string& uri, double sampleRate, uint32_t maxBlockIn) : maxBlock (maxBlockIn)
{
    world = lilv_world_new();
    lilv_world_load_all (world); // LV2_PATH, else lilv's default folders
    LilvNode* pluginUri = lilv_new_uri (world, uri.c_str());
    nodes.push_back (pluginUri);
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    if (plugin == nullptr)
    {
        const char* path = std::getenv ("LV2_PATH");
        throw HostError ("no LV2 plug-in " + uri + " in " + (path != nullptr ? std::string ("LV2_PATH ") + path : "lilv's default folders"));
    }
    checkRequiredFeatures();

    // The block lengths and sample rate as options, the way JUCE's wrapper
    // (and most plug-ins) read them: atoms of the types the buf-size and
    // parameters vocabularies give.
    maxBlockLength = nominalBlockLength = (int32_t) maxBlock;
    sampleRateOption = (float) sampleRate;
    const LV2_URID intType = urids.map (LV2_ATOM__Int), floatType = urids.map (LV2_ATOM__Float);
    // Each option points at a member of this object, so the values stay readable for the plug-in's
    // lifetime; the all-zero entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // The feature list built next points into this vector, so it must not grow or be rebuilt once
    // the pointers are taken.
    featureData = {
        { LV2_URID__map, urids.mapFeature() },
        { LV2_URID__unmap, urids.unmapFeature() },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    for (const LV2_Feature& f : featureData)
        features.push_back (&f);
    // The feature array must end with a null pointer.
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        throw HostError ("the plug-in " + uri + " could not be instantiated");
    // Every port is connected before the instance is activated and run.
    connectPorts();
    lilv_instance_activate (instance);
}

Lv2Plugin::~Lv2Plugin()
{
    if (instance != nullptr)
    {
        // Deactivated before it is freed, the reverse of the activation in the constructor.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    for (LilvNode* node : nodes)
        lilv_node_free (node);
    lilv_world_free (world);
}

LilvNode* Lv2Plugin::uriNode (const char* uri)
{
    // Every call adds a new node, even for a URI seen before; all are freed in the destructor.
    nodes.push_back (lilv_new_uri (world, uri));
    return nodes.back();
}

void Lv2Plugin::checkRequiredFeatures() const
{
    // This list must match the features handed to the plug-in in the constructor.
    static const char* const provided[] = { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength };
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    std::string missing;
    LILV_FOREACH (nodes, i, required)
    {
        const char* feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        if (std::none_of (std::begin (provided), std::end (provided), [&] (const char* p) { return std::strcmp (p, feature) == 0; }))
            missing += std::string (missing.empty() ? "" : ", ") + feature;
    }
    lilv_nodes_free (required);
    if (! missing.empty())
        throw HostError ("the plug-in requires features this host does not provide: " + missing);
}

uint32_t Lv2Plugin::atomBufferBytes (const LilvPort* port) const
{
    LilvNode* minimumSize = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);
    LilvNodes* sizes = lilv_port_get_value (plugin, port, minimumSize);
    // At least 8192 bytes; a larger resize-port minimumSize raises it (for example 32768 gives
    // 32768), while a negative one is clamped to 0 and so keeps the default.
    uint32_t bytes = kDefaultAtomBufferBytes;
    if (sizes != nullptr && lilv_nodes_size (sizes) > 0)
        bytes = std::max (bytes, (uint32_t) std::max (0, lilv_node_as_int (lilv_nodes_get_first (sizes))));
    lilv_nodes_free (sizes);
    lilv_node_free (minimumSize);
    return bytes;
}

void Lv2Plugin::connectPorts()
{
    LilvNode* inputPort = uriNode (LV2_CORE__InputPort);
    LilvNode* audioPort = uriNode (LV2_CORE__AudioPort);
    LilvNode* controlPort = uriNode (LV2_CORE__ControlPort);
    LilvNode* atomPort = uriNode (LV2_ATOM__AtomPort);
    LilvNode* optional = uriNode (LV2_CORE__connectionOptional);

    const uint32_t count = lilv_plugin_get_num_ports (plugin);
    // One slot per port, so a control port's value sits at its own port index.
    controls.assign (count, 0.0f);
    std::vector<float> defaults (count, 0.0f);
    // A port with no default gives NaN, read as 0 below.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // Reserved up front: the ports keep pointers into these buffers.
    audioIns.reserve (count);
    audioOuts.reserve (count);
    atomPorts.reserve (count);

    for (uint32_t index = 0; index < count; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool input = lilv_port_is_a (plugin, port, inputPort);
        void* buffer = nullptr;
        if (lilv_port_is_a (plugin, port, audioPort))
        {
            // Audio ports are kept per direction in port order, so audioIns[i] is the i-th audio
            // input and matches inputs[i] in run().
            auto& audio = input ? audioIns : audioOuts;
            audio.emplace_back (maxBlock, 0.0f);
            buffer = audio.back().data();
        }
        else if (lilv_port_is_a (plugin, port, controlPort))
        {
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            if (input)
                controlInputs[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = index;
            buffer = &controls[index];
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            AtomPort atom;
            // Bytes rounded up to whole 64-bit words: 8192 bytes give 1024 words, 8193 give 1025.
            atom.buffer.assign ((atomBufferBytes (port) + sizeof (uint64_t) - 1) / sizeof (uint64_t), 0);
            atom.input = input;
            atomPorts.push_back (std::move (atom));
            buffer = atomPorts.back().buffer.data();
        }
        else if (! lilv_port_has_property (plugin, port, optional))
        {
            throw HostError (std::string ("the plug-in's port \"") + lilv_node_as_string (lilv_port_get_symbol (plugin, port))
                             + "\" is of a type this host does not know, and it must be connected");
        }
        lilv_instance_connect_port (instance, index, buffer);
    }
}

void Lv2Plugin::set (const std::string& name, float value)
{
    // A control port's symbol takes precedence over a parameter label of the same name.
    const auto control = controlInputs.find (name);
    if (control != controlInputs.end())
    {
        controls[control->second] = value;
        return;
    }
    // A parameter: one of the plug-in's writable properties with that label.
    LilvNode* writable = uriNode (LV2_PATCH__writable);
    LilvNode* label = uriNode (kRdfsLabel);
    LilvNodes* parameters = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    std::string found;
    // If several writable properties carry the same label, the last one found is used.
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        LilvNode* text = lilv_world_get (world, parameter, label, nullptr);
        if (text != nullptr && name == lilv_node_as_string (text))
            found = lilv_node_as_uri (parameter);
        lilv_node_free (text);
    }
    lilv_nodes_free (parameters);
    if (found.empty())
        throw HostError ("the plug-in has no input control port or parameter named \"" + name + "\"");
    // Queued as the parameter's URID and value; the message goes out with the next call to run().
    pendingParameters.emplace_back (urids.map (found), value);
}

void Lv2Plugin::writePendingParameters (AtomPort& port)
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, urids.mapFeature());
    // The forge's limit is the buffer's size in bytes, 8 per word.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (port.buffer.data()), port.buffer.size() * sizeof (uint64_t));
    const LV2_URID patchSet = urids.map (LV2_PATCH__Set), property = urids.map (LV2_PATCH__property),
                   value = urids.map (LV2_PATCH__value);
    LV2_Atom_Forge_Frame sequence;
    // Time unit 0 means frame times; every message below is stamped at frame 0, the start of the
    // block.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& [parameter, v] : pendingParameters)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, property);
        lv2_atom_forge_urid (&forge, parameter);
        lv2_atom_forge_key (&forge, value);
        lv2_atom_forge_float (&forge, v);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    // An offset of 0 means not even the sequence's header was written, so none of the messages
    // reached the port.
    if (forge.offset == 0 && ! pendingParameters.empty())
        throw HostError ("the parameter messages do not fit the plug-in's event port");
}

void Lv2Plugin::prepareAtomPorts()
{
    const LV2_URID sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);
    bool parametersSent = false;
    for (AtomPort& port : atomPorts)
    {
        // The buffer's start is read as a sequence atom header, which the plug-in reads and, for
        // output ports, overwrites on each run.
        auto* atom = reinterpret_cast<LV2_Atom_Sequence*> (port.buffer.data());
        const auto capacity = (uint32_t) (port.buffer.size() * sizeof (uint64_t));
        if (! port.input)
        {
            // An output port offers its whole buffer, as an empty chunk.
            atom->atom.size = capacity - (uint32_t) sizeof (LV2_Atom);
            atom->atom.type = chunkType;
        }
        else if (! parametersSent && ! pendingParameters.empty())
        {
            writePendingParameters (port);
            parametersSent = true;
        }
        else
        {
            // An empty sequence: the body's header and no events.
            atom->atom.size = sizeof (LV2_Atom_Sequence_Body);
            atom->atom.type = sequenceType;
            atom->body.unit = 0;
            atom->body.pad = 0;
        }
    }
    // Cleared only once sent; with no input atom port the messages stay queued.
    if (parametersSent)
        pendingParameters.clear();
}

void Lv2Plugin::run (const std::vector<const float*>& inputs, const std::vector<float*>& outputs, uint32_t frames)
{
    // Longer blocks would run past the port buffers, which hold maxBlock frames each.
    if (frames > maxBlock)
        throw HostError ("a block of " + std::to_string (frames) + " frames is longer than the plug-in was prepared for");
    // Copies only as many inputs as both sides have; a port without a pointer keeps whatever its
    // buffer last held.
    for (size_t i = 0; i < audioIns.size() && i < inputs.size(); ++i)
        std::copy (inputs[i], inputs[i] + frames, audioIns[i].begin());
    prepareAtomPorts();
    lilv_instance_run (instance, frames);
    // Only the first `frames` samples of each output are copied, matching the block just run.
    for (size_t i = 0; i < audioOuts.size() && i < outputs.size(); ++i)
        std::copy (audioOuts[i].begin(), audioOuts[i].begin() + frames, outputs[i]);
}
} // namespace lv2render
