// uEditor: construction, the window's lifecycle, the idle cycle, the engine's
// calls (through the mailbox) and the screens. The commands of the controls
// are in uEditorCommands.cpp.

#include "core/editor/uEditor.h"

#include "core/editor/ControlFactory.h"
#include "core/settings/SettingsNames.h"
#include "gui/DesktopWindow.h"
#include "gui/MenuPopup.h"
#include "sys/Clock.h"
#include "sys/Process.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kelvor
{
namespace
{
/// The idle cycle's own work runs at most this often (25 times a second).
constexpr std::uint32_t kIdleIntervalMs = 40;
/// Host products whose key events the editor takes (instead of polling keys).
constexpr char kHostKeysProduct[] = "Cuba";

// Valid parameter indexes are 0 to kNumParams - 1; -1 and other out-of-range values mean no slot.
bool isSlot (int index) { return index >= 0 && index < kNumParams; }
} // namespace

// Each option left empty is replaced by its default: the system tick clock, the desktop window
// maker and the desktop opener.
uEditor::uEditor (EditorEngine& e, Options options)
    : vst2::EditorBase (&e.hostEffect()), plugin (e), clock (options.clock ? std::move (options.clock) : std::function<std::uint32_t()> (sys::tickMillis)),
      makeWindow (options.makeWindow ? std::move (options.makeWindow) : WindowMaker (gui::makeDesktopWindow)),
      openOnDesktop (options.openOnDesktop ? std::move (options.openOnDesktop)
                                           : std::function<bool (const std::string&)> (sys::openWithDesktop)),
      updateFetch (std::move (options.updateFetch))
{
    stepLimit.reset (now());
    // The size is read now so that getRect can answer before the first open.
    readScreenSize();
    plugin.attachEditor (this, this);
}

uEditor::~uEditor()
{
    // close runs before the engine is detached, so the window and views are gone while the engine
    // still knows this editor.
    close();
    plugin.attachEditor (nullptr, nullptr);
}

bool uEditor::getRect (vst2::ERect** r)
{
    if (r == nullptr)
        return false;
    // Asked before an opening, it is the size that opening will have.
    if (! frameObject)
        readScreenSize();
    *r = &rect;
    return true;
}

void uEditor::readScreenSize()
{
    scale = plugin.settingsStore().readScreenSize();
    // The frame takes the size of the front background at this scale.
    const skin::BitmapSpec& background = *skin::findBitmap (skin::id::frontBackground);
    // The rect spans the front background bitmap at the current scale.
    rect = { 0, 0, (vst2::VstInt16) background.heightAt (scale), (vst2::VstInt16) background.widthAt (scale) };
}

// ---------------------------------------------------------------- open and close

bool uEditor::open (void* parent)
{
    // Opening again without a close first tears down the old window.
    if (frameObject)
        close();
    vst2::EditorBase::open (parent);
    // A size, tool-tips or keyboard choice made since the last opening (here
    // or in another instance) shows from this opening on.
    SettingsStore& settings = plugin.settingsStore();
    readScreenSize();
    keyboard = settings.readFlag (settings::kKey, true);
    toolTips = settings.readFlag (settings::kToolTip, true);
    keyLatch = false;
    menuOpen = false;
    // The engine is told the editor is being built and not ready. A failed open clears the
    // building flag again.
    plugin.setEditorBuilding (true);
    plugin.setEditorReady (false);
    ready = false;
    shownScreen = Screen::front;

    // Nothing is shown yet: the first idle cycle draws the EDIT button and
    // the reset buttons as the engine has them then.
    shownEdited = -1;
    shownLazy = -1;
    stepLimit.reset (now());
    // Setting lastIdle one interval back makes t - lastIdle = 40 on the first cycle, so that cycle
    // does its work at once.
    lastIdle = now() - kIdleIntervalMs;
    editedSlot = -1;

    char product[vst2::kVstMaxProductStrLen + 1] = {};
    const std::string hostProduct = plugin.hostProduct();
    // The copy is capped at the buffer size minus one, so the zero-filled buffer stays terminated.
    std::memcpy (product, hostProduct.data(), std::min (hostProduct.size(), sizeof (product) - 1));
    // The name is kept to its first 24 characters at most.
    product[24] = 0;
    for (char& c : product)
        if ((unsigned char) c < 32)
        {
            // The name ends at its first control character, so a tab or line feed cuts it there.
            c = 0;
            break;
        }
    // Only the first four characters are compared with kHostKeysProduct.
    hostKeysFlag = std::strncmp (product, kHostKeysProduct, 4) == 0;

    skinSet = std::make_unique<EditorSkin> (scale);
    auto background = skinSet->bitmap (skin::id::frontBackground);
    // If the background bitmap did not load, the frame takes the rect read from the settings.
    const gui::Rect size = background ? background->bounds() : gui::Rect { 0, 0, rect.right, rect.bottom };
    frameObject = std::make_unique<myFrame> (size, *this);
    std::string error;
    auto window = makeWindow (*frameObject, parent, &error);
    if (! window)
    {
        std::fprintf (stderr, "KELVOR: the editor window cannot be opened: %s\n", error.c_str());
        // Everything made for this opening is dropped and the base close runs, so a later open
        // starts clean.
        frameObject.reset();
        skinSet.reset();
        plugin.setEditorBuilding (false);
        vst2::EditorBase::close();
        return false;
    }
    frameObject->setWindow (std::move (window));
    frameObject->setBackground (background);
    frameObject->setMenuStyle (gui::MenuStyle::standard (skinSet->factor()));
    frameObject->enableTooltips (skin::tooltipDelayMs, clock);

    // The registry is emptied before the factory fills it with the new controls.
    controls.clear();
    learnMarker = std::make_unique<LearnMarker> (skinSet->factor());
    ControlFactory factory (*this, plugin, *skinSet, controls);
    // Every opening starts in the preset list, all presets, slot order.
    PresetBrowser::Hooks hooks;
    hooks.stepPreset = [this] (int delta) { stepPreset (delta); };
    hooks.stepResult = [this] (int delta) { stepResult (delta); };
    hooks.stepFolder = [this] (int delta) { stepFolder (delta); };
    hooks.libraryChanged = [this] { refreshNow(); };
    hooks.folderClicked = [this] { folderClicked(); };
    hooks.resultClicked = [this] (const library::KeyParts& key) { resultClicked (key); };
    browser = std::make_unique<PresetBrowser> (plugin.presetLibrary(), std::move (hooks));
    screenSet = std::make_unique<EditorScreens> (factory, plugin.getVendorVersion(), *browser);
    presetMenuSet = std::make_unique<PresetMenus> (screenSet->presetMenu, screenSet->folderMenu, plugin.presetLibrary(),
                                                   [this] (int size) { setScreenSize (size); });
    if (! toolTips)
        setToolTips (false);
    // Messages queued while the window was closed are dropped, not applied to the new views.
    mailbox.clear();
    // showFrontScreen's own refreshNow does nothing yet because ready is still false; the
    // refreshNow at the end of open fills the values.
    showFrontScreen();

    plugin.setEditorBuilding (false);
    plugin.setEditorReady (true);
    ready = true;
    windowOpen.store (true, std::memory_order_release);
    // What the library's worker has to tell the user now waits for this window.
    plugin.presetLibrary().setEditorOpen (true);
    refreshNow();
    return true;
}

void uEditor::close()
{
    // A command waiting for an answer ends first, as if cancelled, while its
    // window still exists.
    asking.finish();
    // Only an open that reached ready had set the library's editor-open flag, so only then is it
    // cleared.
    if (ready)
        plugin.presetLibrary().setEditorOpen (false);
    ready = false;
    windowOpen.store (false, std::memory_order_release);
    if (frameObject)
    {
        // Gestures are ended while the views still exist, before they are removed.
        endOpenGestures();
        frameObject->removeAllViews();
        frameObject->closeWindow();
        frameObject.reset();
    }
    controls.clear();
    presetMenuSet.reset();
    screenSet.reset();
    browser.reset();
    learnMarker.reset();
    skinSet.reset();
    // With frontBuilt false, idle and idleCycle do nothing until the next open builds the front
    // screen.
    frontBuilt = false;
    editedSlot = -1;
    vst2::EditorBase::close();
}

void uEditor::endOpenGestures()
{
    // A drag the window closes under still tells the host that it ended.
    if (! screenSet)
        return;
    for (const auto& view : screenSet->all())
        if (auto* control = dynamic_cast<gui::Control*> (view.get()))
        {
            // A drag on the LFO screen ends through its own mouse-up handler.
            if (auto* lfo = dynamic_cast<TLFOScreen*> (control); lfo != nullptr && lfo->isDragging())
                lfo->onMouseUp ({}, 0);
            // endEdit is repeated until isEditing is false, so every begin gets its end.
            while (control->isEditing())
                control->endEdit();
        }
}

// ---------------------------------------------------------------- the engine's calls (any thread)

void uEditor::setParameter (int index, float) noexcept
{
    // The value is ignored: the idle cycle reads the current value from the engine when it applies
    // the change.
    mailbox.parameterChanged (index);
}

void uEditor::refreshControls() noexcept
{
    mailbox.requestRefresh();
}

void uEditor::setEditedControl (int index) noexcept
{
    mailbox.setEditedSlot (index);
}

void uEditor::setMeterLevels (float inL, float inR, float outL, float outR) noexcept
{
    mailbox.setMeterLevels (inL, inR, outL, outR);
}

bool uEditor::onWheel (float distance) noexcept
{
    // Turns add up in the mailbox, and every forwarded turn counts as taken.
    mailbox.addWheel (distance);
    return true;
}

// ---------------------------------------------------------------- idle

void uEditor::idle()
{
    if (! frameObject || ! ready || ! frontBuilt)
        return;
    // While asking is paused (a command waits for an answer), only the pan, meters, front displays
    // and the frame's reduced idle run; then asking resumes. Otherwise the full cycle runs inside
    // asking.run.
    if (asking.isPaused())
    {
        idleWhileAsking();
        asking.resume();
        return;
    }
    asking.run ([this] { idleCycle(); });
}

void uEditor::idleWhileAsking()
{
    if (shownScreen == Screen::front && screenSet->panDisplay)
        screenSet->panDisplay->followStep();
    const std::uint32_t t = now();
    // The unsigned difference survives the clock wrapping: lastIdle 0xFFFFFFF0 and t 0x18 give 40.
    if (std::uint32_t (t - lastIdle) >= kIdleIntervalMs)
    {
        lastIdle = t;
        if (shownScreen != Screen::back)
            showMeterLevels();
        if (shownScreen == Screen::front)
            updateFrontDisplays();
    }
    frameObject->idleWhileAsking();
}

void uEditor::idleCycle()
{
    if (! frameObject || ! ready || ! frontBuilt)
        return;
    if (shownScreen == Screen::front && screenSet->panDisplay)
        screenSet->panDisplay->followStep();

    const std::uint32_t t = now();
    if (std::uint32_t (t - lastIdle) >= kIdleIntervalMs)
    {
        lastIdle = t;
        // The mailbox is taken first, so parameter changes and the edited slot apply before the
        // displays and tool-tips use them.
        takeMailbox();
        // The library worker's messages (a preset that could not be read).
        plugin.presetLibrary().showPendingMessages();
        // What depends on the preset waits while a load is pending or runs.
        if (! busy && ! plugin.presetLoadPending())
        {
            if (mailbox.takeRefreshRequest())
                refreshNow();
            if (shownScreen != Screen::back)
                updateEditButton();
        }
        // One look at the pointer serves the tool-tips and the pan display.
        const gui::Point mouse = frameObject->getCurrentMouseLocation();
        // The edited control, if any, stands in for the pointer's view in the tool-tips.
        gui::View* hover = hoverView (mouse);
        if (shownScreen != Screen::back)
        {
            showMeterLevels();
            if (shownScreen == Screen::front)
                updateFrontDisplays();
            else
                idleManager();
        }
        updateTooltip (hover);
        idleMenus();
        if (shownScreen == Screen::front && screenSet->panDisplay)
            screenSet->panDisplay->hoverTest (mouse, frameObject->getViewAt (mouse));
        // Keys are polled at most once per interval, like the rest of this block.
        pollKeyboard();
    }
    // Events, tool-tips and redrawing on every call: the window always takes input.
    frameObject->idle();
}

void uEditor::showMeterLevels()
{
    // Level i goes to meter i, and a screen without a given meter leaves it null.
    const auto levels = mailbox.meterLevels();
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (TVu* meter = screenSet->meters[i])
            meter->setLevel (levels[i]);
}

void uEditor::takeMailbox()
{
    mailbox.takeChangedParameters ([this] (int slot) { applyParameterChange (slot); });
    applyEditRequest (mailbox.takeEditRequest());
    // All wheel turns since the last cycle are applied as one sum.
    if (const float wheel = mailbox.takeWheel(); wheel != 0.0f)
        wheelNow (wheel);
}

void uEditor::applyParameterChange (int slot)
{
    if (! isSlot (slot))
        return;
    // The pan display's limit lines and labels, and where its balls snap to.
    if ((slot == slot::disruptLeft || slot == slot::disruptRight || slot == slot::quantization) && screenSet->panDisplay)
        screenSet->panDisplay->setDirty();
    // A slot shown by a menu takes the engine's step index, not its float value, and the other
    // controls are skipped.
    if (TOptionMenu* menu = screenSet->parameterMenu (slot))
    {
        menu->setCurrent (plugin.stepIndex (slot));
        return;
    }
    if (slot == slot::lazyTempoSync && screenSet->speedKnob)
        screenSet->speedKnob->setDirty(); // its value text depends on tempo sync
    const float v = plugin.getParameter (slot);
    // Every control with the slot's tag gets the value, except the menu-indexed ones.
    for (const ControlRegistry::Entry& e : controls.all())
        if (e.control->getTag() == slot && ! e.menuIndexed)
            e.control->setValue (v);
}

void uEditor::applyEditRequest (int request)
{
    if (request == EditorMailbox::kNoEditRequest)
        return;
    // An out-of-range request clears the edited slot. An in-range slot with no control keeps the
    // previous edited slot.
    if (! isSlot (request))
        editedSlot = -1;
    else if (controls.firstWithTag (request) != nullptr)
        editedSlot = request;
}

gui::Control* uEditor::editedControl() const noexcept
{
    return isSlot (editedSlot) ? controls.firstWithTag (editedSlot) : nullptr;
}

void uEditor::updateEditButton()
{
    const bool modified = plugin.isModified();
    // After open, shownEdited is -1, which neither 0 nor 1 equals, so the first call always sets
    // the image.
    if (int (modified) == shownEdited || screenSet->editButton == nullptr)
        return;
    shownEdited = int (modified);
    screenSet->editButton->setBackground (skinSet->bitmap (modified ? skin::id::editModified : skin::id::editUnmodified));
}

void uEditor::updateFrontDisplays()
{
    // The frame number counts intervals since the clock's zero: lastIdle 1000 gives 25.
    const int frameNumber = int (lastIdle / kIdleIntervalMs);
    if (screenSet->panDisplay)
        screenSet->panDisplay->enginePositionUpdate (plugin.quantizedPan(), frameNumber);

    const bool lazy = plugin.isOn (slot::lazyModeOn);
    if (int (lazy) != shownLazy)
    {
        shownLazy = int (lazy);
        // The arrays run parallel to resetButtons. While lazy mode is on, the inactive images
        // show.
        const int active[] = { skin::id::resetLeftActive, skin::id::resetCentreActive, skin::id::resetRightActive };
        const int inactive[] = { skin::id::resetLeftInactive, skin::id::resetCentreInactive, skin::id::resetRightInactive };
        for (std::size_t i = 0; i < screenSet->resetButtons.size(); ++i)
            if (gui::KickButton* b = screenSet->resetButtons[i])
                b->setBackground (skinSet->bitmap (lazy ? inactive[i] : active[i]));
    }
    // The spring menus do nothing while the modulator moves the pan, the lazy ones nothing while it does not.
    for (TOptionMenu* menu : screenSet->parameterMenus())
    {
        const int tag = menu->getTag();
        if (tag == slot::springTime || tag == slot::restPosition)
            menu->setGreyed (lazy);
        else if (tag == slot::lazyMode || tag == slot::lazyTrigger)
            menu->setGreyed (! lazy);
    }
    if (screenSet->lfoDisplay)
        screenSet->lfoDisplay->frameTick (frameNumber);
}

gui::View* uEditor::hoverView (gui::Point mouse) const
{
    // The edited control comes first, wherever the pointer is.
    if (gui::Control* edited = editedControl())
        return edited;
    const gui::PlatformWindow* window = frameObject->getWindow();
    // A view is looked up only when the window has the pointer and the point lies inside the
    // frame.
    const bool pointerHere = window != nullptr && window->hasPointer() && frameObject->getRect().contains (mouse);
    return pointerHere ? frameObject->getViewAt (mouse) : nullptr;
}

void uEditor::updateTooltip (gui::View* hover)
{
    if (! toolTips || hover == nullptr)
        return;
    std::string text;
    const ControlRegistry::Entry* entry = controls.find (hover);
    // A parameter control shows "name: value"; another view shows its skin tip as "tip : detail";
    // a view with neither keeps its text.
    if (entry != nullptr && entry->parameterTooltip && isSlot (entry->control->getTag()))
    {
        char name[kProgramNameSize + 1] = {};
        plugin.getParameterName (entry->control->getTag(), name);
        text = std::string (name) + ": " + parameterDisplay (entry->control->getTag());
    }
    else if (const std::string_view tip = screenSet->tooltipOf (hover); ! tip.empty())
        text = std::string (tip) + " : " + std::string (screenSet->tooltipDetailOf (hover));
    else
        return;
    // The text is set only when it changes.
    if (hover->getTooltipText() != text)
        hover->setTooltipText (std::move (text));
}

void uEditor::setToolTips (bool on)
{
    toolTips = on;
    // Turning tips on restores nothing at once; updateTooltip sets each text as the pointer
    // reaches the view.
    if (on || ! screenSet)
        return;
    // Off: the texts already set go too, so no tip shows any more.
    for (const auto& view : screenSet->all())
        view->setTooltipText ({});
}

std::string uEditor::parameterDisplay (int slot)
{
    // The buffer is zero-filled with room for a terminator after kProgramNameSize characters.
    char text[kProgramNameSize + 1] = {};
    plugin.getParameterDisplay (slot, text);
    return text;
}

// ---------------------------------------------------------------- refresh

void uEditor::refreshNow()
{
    // busy stops a nested refreshNow started by a call made during this one.
    if (! frameObject || ! ready || busy)
        return;
    busy = true;
    // The menus follow the library: a load, a command, a refresh.
    presetMenuSet->rebuild();
    // So do the manager's lists, at the next idle when the library is free.
    if (browser)
        browser->markStale();
    updateCaptions();
    showParameterMenuSteps();
    for (const ControlRegistry::Entry& e : controls.all())
    {
        const int tag = e.control->getTag();
        if (! isSlot (tag) || e.menuIndexed)
            continue;
        const float v = plugin.getParameter (tag);
        // Values within 0.00001 of the engine's are left alone, so unchanged controls get no
        // setValue.
        if (std::fabs (e.control->getValue() - v) > 0.00001f)
            e.control->setValue (v);
    }
    busy = false;
}

void uEditor::showParameterMenuSteps()
{
    for (TOptionMenu* menu : screenSet->parameterMenus())
        menu->setCurrent (plugin.stepIndex (menu->getTag()));
}

void uEditor::updateCaptions()
{
    if (presetMenuSet)
        presetMenuSet->updateCaptions();
}

// ---------------------------------------------------------------- screens

void uEditor::showViews (const std::vector<gui::View*>& views, std::shared_ptr<gui::Bitmap> background)
{
    // The old views are removed before the new background and views go in.
    frameObject->removeAllViews();
    frameObject->setBackground (std::move (background));
    for (gui::View* v : views)
        frameObject->addView (v);
}

void uEditor::showFrontScreen()
{
    if (! frameObject)
        return;
    shownScreen = Screen::front;
    // With frontBuilt false, the idle cycle skips the screen while it is being built.
    frontBuilt = false;
    showViews (screenSet->front(), skinSet->bitmap (skin::id::frontBackground));
    showParameterMenuSteps();
    updateCaptions();
    frontBuilt = true;
    refreshNow();
    frameObject->setDirty();
}

void uEditor::showManagerScreen()
{
    // managerBuilding stops a nested call from building the manager again.
    if (! frameObject || managerBuilding)
        return;
    managerBuilding = true;
    shownScreen = Screen::manager;
    {
        // The library session lives only in this block, so it ends before the views are built.
        auto session = plugin.presetLibrary().session();
        session.store.rescanFolder (session.store.currentFolderIndex());
    }
    const bool findMode = browser->findMode;
    showViews (screenSet->manager (findMode),
               skinSet->load (findMode ? skin::id::findBackground : skin::id::managerBackground));
    // The two radio buttons mirror the browser's find mode: exactly one is on.
    if (screenSet->listModeRadio)
        screenSet->listModeRadio->setValue (findMode ? 0.0f : 1.0f);
    if (screenSet->findModeRadio)
        screenSet->findModeRadio->setValue (findMode ? 1.0f : 0.0f);
    if (findMode)
        runSearch (screenSet->searchField ? screenSet->searchField->getText() : std::string());
    else
    {
        if (screenSet->starSwitch)
            screenSet->starSwitch->setValue (browser->starredOnly ? 1.0f : 0.0f);
        if (screenSet->dateOrderSwitch)
            screenSet->dateOrderSwitch->setValue (browser->dateOrder ? 1.0f : 0.0f);
    }
    browser->refreshNow();
    // The current folder and preset are remembered as a key, for comparison with later changes.
    shownCurrent = library::makeKey (browser->snapshot().currentFolderName, browser->snapshot().currentPresetName);
    if (screenSet->folderList)
        screenSet->folderList->scrollToCurrent();
    if (TColumnList* list = visibleList())
        list->requestScrollToCurrent();
    // The flag is cleared before refreshNow, so a call made from that refresh can build the
    // manager again.
    managerBuilding = false;
    refreshNow();
    frameObject->setDirty();
}

void uEditor::showBackScreen()
{
    if (! frameObject)
        return;
    shownScreen = Screen::back;
    showViews (screenSet->back(), skinSet->bitmap (skin::id::backBackground));
    SettingsStore& settings = plugin.settingsStore();
    // The order must match backSwitches: keyboard, MIDI preset, MIDI bank, MIDI capture. Only the
    // keyboard flag comes from this instance, the rest from the settings.
    const bool values[] = { keyboard, settings.readFlag (settings::kMidiPreset, true), settings.readFlag (settings::kMidiBank, true),
                            settings.readFlag (settings::kMidiCapture, true) };
    for (std::size_t i = 0; i < screenSet->backSwitches.size(); ++i)
        if (TOnOff* s = screenSet->backSwitches[i])
            s->setValue (values[i] ? 1.0f : 0.0f);
    if (TOptionMenu* menu = screenSet->screenSizeMenu)
        menu->setCaption (std::string (skin::screenSizeEntries[std::size_t (scale)]));
    frameObject->setDirty();
}

void uEditor::setScreenSize (int index)
{
    // The size is stored at once but only takes effect at the next open, where readScreenSize
    // reads it. Only an index inside the known scales gets a message.
    plugin.settingsStore().setScreenSize (index);
    static constexpr const char* kMessages[] = { "When you next open KELVOR, it'll open in 100% Screen Mode",
                                                 "When you next open KELVOR, it'll open in 150% Screen Mode",
                                                 "When you next open KELVOR, it'll open in 200% Screen Mode" };
    if (index >= 0 && index < skin::scaleCount)
        plugin.dialogs().messageBox (kMessages[index], sys::Buttons::ok);
}
} // namespace kelvor
