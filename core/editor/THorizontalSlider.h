#pragma once
// THorizontalSlider: the pan display, the editor control of "Disrupt Amount"
// (slot 3). Two dashed lines mark the left and right limits (slots 4 and 5),
// with their labels below; a translucent ghost ball shows where the engine
// has the pan right now and a turning ball shows the user's position (both
// quantized like the engine when quantization is on, and kept between the
// limits).
//
// The user drags the ball (shift: 20 times finer) or, near the top and bottom
// edges, a limit, with the left button; with "Disrupt Left / Right Lock" on
// the other limit follows as its mirror. A limit drag is an edit gesture the
// host sees, of the limit, its locked partner and the ball the limits push
// along. Control-click or a double click sends the ball to the rest position,
// or on a limit label resets both limits. The right button opens the control
// menu. Releasing starts the engine's spring return. While lazy mode is on
// the ball cannot be grabbed; the limits can.

#include "gui/Control.h"
#include "gui/TextStyle.h"

namespace kelvor
{
class THorizontalSlider final : public gui::Control
{
public:
    struct Look
    {
        std::shared_ptr<gui::Bitmap> ball;  ///< film strip of the turning ball
        std::shared_ptr<gui::Bitmap> ghost; ///< the engine's position
        gui::TextStyle labels;              ///< green limit labels
        int scaleIndex = 0;
    };

    THorizontalSlider (const gui::Rect& size, gui::ControlListener* listener, int tag, Look look);

    /// Keeps the ball on the engine's position while the user does not hold
    /// it: the spring return and the lazy modulator move slot 3 themselves.
    /// It only moves the ball: no edit gesture, no automation.
    void followStep();
    /// The engine's (quantized) position, once per idle frame; a new frame
    /// number also turns the ball one frame on. Only the areas of the two
    /// balls (where they were and where they are) are drawn again; the limit
    /// lines and labels are drawn when they change.
    void enginePositionUpdate (float position, int frameNumber);
    /// The limit labels show their percentages while the pointer is near a
    /// limit line's foot (and no other view is under it).
    void hoverTest (gui::Point mouse, const gui::View* underMouse);

    bool isHovered() const noexcept { return hover; }
    int ballFrame() const noexcept { return frame; }
    float ballValue() const noexcept { return ball; }
    /// The limit label texts as drawn now.
    std::string leftLabel() const;
    std::string rightLabel() const;
    /// x of the left and right limit lines (frame coordinates).
    int leftLineX() const;
    int rightLineX() const;

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseMoved (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseUp (gui::Point, gui::Buttons) override;
    bool onWheel (gui::Point, float distance, gui::Buttons) override;
    void mouseCaptureLost() override;

protected:
    /// A new value moves the ball only: the next frame update draws the
    /// ball's area (it does so 25 times a second while the display is shown).
    void valueNeedsDrawing() noexcept override {}

private:
    int px (float v) const noexcept { return int (v * f); }
    /// Where the ghost ball and the user's ball are drawn for the current state.
    gui::Rect ghostRect() const;
    gui::Rect ballRect() const;
    float limitValue (int slot) const;
    /// Begins the host's edit gesture of a limit (and of its mirror).
    void beginLimitEdit (int limit, bool withPartner);
    /// Ends whatever limit gesture is open.
    void endLimitEdit();
    float quantized (float position) const;

    Look look;
    float f;
    int handle;     ///< size of one ball image: trunc(96·f)
    float travel;   ///< pixels of ball travel
    int span;       ///< pixels of limit travel

    bool draggingBall = false;
    bool draggingLimit = false;
    bool leftSelected = false;
    bool hover = false;
    int limitEdit = -1;   ///< the limit slot whose gesture is open, or -1
    int partnerEdit = -1; ///< its locked partner's slot, or -1
    bool ballPushed = false; ///< a limit drag moved the ball: its gesture is open too
    int lastX = 0;
    float ball = 0.5f;
    float lastSent = -1.0f;
    int frame = 0;
    int lastFrameTick = -1;
    float enginePosition = 0.0f;
    gui::Rect drawnGhost, drawnBall; ///< where the balls were drawn last
};
} // namespace kelvor
