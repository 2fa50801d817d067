/*
 * Builds argument lists for zenity and kdialog and runs them in that order, taking the chosen path
 * from the first line of output. Each tool's exit code decides between chosen, cancelled and
 * trying the next tool. The file also appends a default extension to save names that lack one.
 */
#include "gui/FileChooser.h"

#include <filesystem>

namespace gui
{
std::vector<std::string> chooserArguments (const std::string& tool, const std::string& program, const ChooserRequest& r)
{
    std::vector<std::string> a { program };
    namespace fs = std::filesystem;
    const std::string start = r.startFolder.empty() ? std::string() : r.startFolder;
    // kdialog takes the start path and the filter as separate arguments. The start is "." when
    // none is given, and the filter is written as "pattern|label".
    if (tool == "kdialog")
    {
        a.insert (a.end(), { "--title", r.title });
        const std::string filter = r.filter.pattern.empty() ? std::string() : r.filter.pattern + "|" + r.filter.label;
        switch (r.kind)
        {
            case ChooserKind::openFile:
                a.insert (a.end(), { "--getopenfilename", start.empty() ? std::string (".") : start });
                if (! filter.empty()) a.push_back (filter);
                break;
            case ChooserKind::saveFile:
                // For saving, the start argument is the folder joined with the initial name, so
                // the name comes prefilled.
                a.insert (a.end(), { "--getsavefilename", (fs::path (start.empty() ? "." : start) / r.initialName).string() });
                if (! filter.empty()) a.push_back (filter);
                break;
            case ChooserKind::folder:
                a.insert (a.end(), { "--getexistingdirectory", start.empty() ? std::string (".") : start });
                break;
        }
        return a;
    }
    a.insert (a.end(), { "--file-selection", "--title=" + r.title });
    switch (r.kind)
    {
        case ChooserKind::openFile:
            // The trailing separator marks the start as a folder, not a file name.
            if (! start.empty()) a.push_back ("--filename=" + (fs::path (start) / "").string());
            break;
        case ChooserKind::saveFile:
            a.push_back ("--save");
            a.push_back ("--filename=" + (start.empty() ? r.initialName : (fs::path (start) / r.initialName).string()));
            break;
        case ChooserKind::folder:
            a.push_back ("--directory");
            if (! start.empty()) a.push_back ("--filename=" + (fs::path (start) / "").string());
            break;
    }
    if (r.kind != ChooserKind::folder && ! r.filter.pattern.empty())
    {
        // The zenity filter is "label | pattern", with the pattern standing in for a missing
        // label, followed by an all-files entry. Folder requests get no filter.
        a.push_back ("--file-filter=" + (r.filter.label.empty() ? r.filter.pattern : r.filter.label) + " | " + r.filter.pattern);
        a.push_back ("--file-filter=All files | *");
    }
    return a;
}

ChooserOutcome runDesktopChooser (const ChooserRequest& request, std::string& path)
{
    // A tool that is not found, or does not start, is skipped.
    for (const char* tool : { "zenity", "kdialog" })
    {
        const std::string program = sys::findProgram (tool);
        if (program.empty()) continue;
        const sys::ProgramResult r = sys::runProgram (chooserArguments (tool, program, request));
        if (! r.started) continue;
        // Exit code 1 counts as the user cancelling and ends the search. Any other nonzero code
        // tries the next tool.
        if (r.exitCode == 1) return ChooserOutcome::cancelled;
        if (r.exitCode != 0) continue; // it could not show itself: try the next way
        // Only the first output line is the path, and an empty line counts as a cancel.
        std::string line = r.output.substr (0, r.output.find ('\n'));
        if (line.empty()) return ChooserOutcome::cancelled;
        path = line;
        return ChooserOutcome::chosen;
    }
    return ChooserOutcome::unavailable;
}

std::string withDefaultExtension (const std::string& path, const std::string& ext)
{
    if (ext.empty() || path.empty()) return path;
    const std::filesystem::path p (path);
    // A name that already has an extension, or a path ending in a separator, is left alone. For
    // example, "song" with "wav" gives "song.wav", and "song.mid" stays as it is.
    if (p.has_extension() || ! p.has_filename()) return path;
    return path + (ext.front() == '.' ? ext : "." + ext);
}
} // namespace gui
