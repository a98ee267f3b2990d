/*
 * These tests drive the platform input layer through a scripted host: they queue keyboard, mouse,
 * focus and joystick events, run the window for single frames, and read the key table from the
 * game's update callback or directly afterwards. The fixture is started before events are
 * injected, except joystick attachment, which has to happen before Start so that detection finds
 * the device. Screenshot tests swap the renderer's encoder in the system hooks and put it back at
 * the end of the test. Key codes are shared by every source, so keyboard, mouse drag and joystick
 * all report through one table.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "host/sdl/SdlHost.h"

using tvtest::cPlatformFixture;

namespace
{
// Runs one frame and reports what the game's update saw for a key.
struct KeyView
{
    // consumedReleased is kept apart from released because a key released after ConsumeKey reports
    // through the consumed flag instead.
    bool down, pressed, released, consumedReleased;
};

// The callback captures the local v by reference, so it is cleared after the one frame; left
// installed, a later frame would write into a dead stack slot.
KeyView FrameView(cPlatformFixture& f, uint32_t code)
{
    // Value-initialised, so a frame in which update never runs reads as all false.
    KeyView v{};
    f.game->onUpdate = [&]() {
        v = {IsKeyDown(code), IsKeyPressed(code), IsKeyJustReleased(code), IsConsumedKeyReleased(code)};
    };
    f.window.Run(1);
    f.game->onUpdate = nullptr;
    return v;
}
} // namespace

// Letters run from 30, so VK_A+3 (D) is 33 and Z is 55, and digits take 56 to 65. F9 to F12,
// numpad, Control, Alt, Delete, PrintScreen, OEM keys and out-of-range values all map to 0,
// meaning no code.
TEST(KeyTable, VirtualKeysToKeyCodes)
{
    struct Case
    {
        uint32_t vk, code;
    } cases[] = {
        {VK_SHIFT, 6},   {VK_SPACE, 7},  {VK_RETURN, 8}, {VK_ESCAPE, 9}, {VK_TAB, 10},
        {VK_F1, 11},     {VK_F8, 18},    {VK_F8 + 1, 0}, {VK_F12, 0},    {VK_LEFT, 19},
        {VK_RIGHT, 20},  {VK_UP, 21},    {VK_DOWN, 22},  {VK_HOME, 23},  {VK_END, 24},
        {VK_PRIOR, 25},  {VK_NEXT, 26},  {VK_A, 30},     {VK_A + 3, 33}, {VK_A + 25, 55},
        {VK_0, 56},      {VK_0 + 9, 65}, {VK_NUMPAD0, 0}, {VK_CONTROL, 0}, {VK_MENU, 0},
        {VK_DELETE, 0},  {VK_SNAPSHOT, 0}, {VK_OEM_1, 0}, {0, 0},       {0xFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeForVirtualKey(c.vk), c.code) << "vk " << c.vk;
}

// The press and release flags last exactly one frame: down with pressed, then down alone, then
// released, then nothing.
TEST(InputBlock, HoldPressAndRelease)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.InjectKey(VK_RIGHT, true);
    KeyView a = FrameView(f, KEY_RIGHT);
    EXPECT_TRUE(a.down && a.pressed && !a.released);
    KeyView b = FrameView(f, KEY_RIGHT);
    EXPECT_TRUE(b.down && !b.pressed && !b.released);
    f.host.InjectKey(VK_RIGHT, false);
    KeyView c = FrameView(f, KEY_RIGHT);
    EXPECT_TRUE(!c.down && !c.pressed && c.released);
    KeyView d = FrameView(f, KEY_RIGHT);
    EXPECT_TRUE(!d.down && !d.pressed && !d.released);
}

TEST(InputBlock, ConsumedKeyStaysConsumedThroughAutoRepeat)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.InjectKey(VK_RETURN, true);
    // ConsumeKey is called inside update, while the key is held, so the key moves from down to the
    // consumed state.
    f.game->onUpdate = [&]() { ConsumeKey(KEY_RETURN); };
    f.window.Run(1);
    EXPECT_EQ(InputKeys[KEY_RETURN], KEYSTATE_CONSUMED);

    // Auto-repeat messages while the key is held never re-arm it.
    f.host.InjectKey(VK_RETURN, true, false, true);
    // Two repeats are sent, so repeats arriving on top of each other cannot re-arm the key either.
    f.host.InjectKey(VK_RETURN, true, false, true);
    KeyView held = FrameView(f, KEY_RETURN);
    EXPECT_FALSE(held.down);
    EXPECT_FALSE(held.pressed);

    f.host.InjectKey(VK_RETURN, false);
    KeyView up = FrameView(f, KEY_RETURN);
    // The release of a consumed key shows only as consumedReleased, so code that waits for
    // released does not act a second time on one press.
    EXPECT_TRUE(up.consumedReleased);
    EXPECT_FALSE(up.released);

    // Consuming a key that is up changes nothing.
    ConsumeKey(KEY_RETURN);
    EXPECT_EQ(InputKeys[KEY_RETURN], KEYSTATE_UP);
}

// With Alt held, letters arrive as system key messages, and they must still set the same codes as
// plain key messages.
TEST(InputBlock, AltHeldLettersCountTheSame)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.InjectKey(VK_A + 3, true, true); // Alt+D: WM_SYSKEYDOWN
    KeyView a = FrameView(f, KEY_D);
    EXPECT_TRUE(a.pressed);
    f.host.InjectKey(VK_A + 3, false, true);
    KeyView b = FrameView(f, KEY_D);
    EXPECT_TRUE(b.released);
}

TEST(InputBlock, KeyPressHidesTheCursorAndMouseMoveShowsIt)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.InjectKey(VK_SPACE, true);
    f.window.Run(1);
    EXPECT_FALSE(f.host.cursorVisible);
    // The count is kept so the second press can be shown to make no further host call.
    int calls = f.host.cursorCalls;
    f.host.InjectKey(VK_SPACE, false);
    f.host.InjectKey(VK_SPACE, true);
    f.window.Run(1);
    EXPECT_EQ(f.host.cursorCalls, calls); // already hidden: the host is not called again
    f.host.InjectMouseMove(10, 10);
    f.window.Run(1);
    EXPECT_TRUE(f.host.cursorVisible);
    // Unmapped keys leave the cursor alone.
    f.host.InjectKey(VK_F12, true);
    f.window.Run(1);
    EXPECT_TRUE(f.host.cursorVisible);
}

TEST(InputBlock, FocusLossReleasesHeldKeysAndPausesTheGame)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    // Space is held, and one frame is run, before focus goes.
    f.host.InjectKey(VK_SPACE, true);
    f.window.Run(1);
    f.host.SetFocus(false);
    KeyView lost = FrameView(f, KEY_SPACE);
    EXPECT_FALSE(lost.down);
    EXPECT_EQ(f.LogFrom("pause").size() > 0, true);

    f.host.SetFocus(true);
    // After focus returns, a key that is still physically down is not reported again until a fresh
    // key-down message arrives.
    KeyView back = FrameView(f, KEY_SPACE);
    EXPECT_FALSE(back.down);
    EXPECT_FALSE(back.pressed);
    EXPECT_FALSE(f.LogFrom("resume").empty());

    f.host.InjectKey(VK_SPACE, true);
    // A new press after the focus round-trip counts as pressed again.
    EXPECT_TRUE(FrameView(f, KEY_SPACE).pressed);
}

TEST(KeyboardHook, PrintScreenTakesAScreenshotOnlyWithFocusAndNeverReachesTheWindow)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    // The counter is reset so that the first free name is screenshot000.
    SetScreenshotCounterForTests(0);
    int shots = 0;
    // The encoder hook stands in for the renderer: it fills the picture bytes and reports success.
    GetSystemHooks().encodeScreenshot = [&](std::string& tga) {
        ++shots;
        tga = "picture";
        return true;
    };
    f.host.InjectKey(VK_SNAPSHOT, true);
    f.host.InjectKey(VK_SNAPSHOT, false);
    // The release was swallowed by the hook: only the press reached the queue.
    EXPECT_EQ(f.host.QueueSize(), 1u);
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(GetSaveFolder()) / "screenshot000.tga"));
    // This frame drains the queued press before focus is taken away.
    f.window.Run(1);

    // Another application has the focus: the key never reaches this program.
    f.host.SetFocus(false);
    f.window.Run(1);
    f.host.InjectKey(VK_SNAPSHOT, true);
    f.host.InjectKey(VK_SNAPSHOT, false);
    EXPECT_EQ(shots, 1);

    // Other keys pass the hook untouched.
    EXPECT_EQ(KeyboardHookProc(HC_ACTION, {WM_KEYUP, VK_SPACE, 0}), 0);
    // Focus is still off here, so even a PrintScreen key-down passes on with 0 and takes no shot.
    EXPECT_EQ(KeyboardHookProc(HC_ACTION, {WM_KEYDOWN, VK_SNAPSHOT, 0}), 0);
    EXPECT_EQ(shots, 1);
    // The hook is cleared because its lambda captures the local shots.
    GetSystemHooks().encodeScreenshot = nullptr;
}

TEST(KeyboardHook, PrintScreenWithAnUnusableSaveFolderIsRefusedAtOnceAndTheGameGoesOn)
{
    namespace fs = std::filesystem;
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    SetScreenshotCounterForTests(0);
    GetSystemHooks().encodeScreenshot = [](std::string& tga) {
        tga = "picture";
        return true;
    };
    // The save folder moved away and a file at its path.
    const fs::path folder = GetSaveFolder();
    const fs::path aside = folder.string() + ".aside";
    fs::rename(folder, aside);
    // A plain file now stands at the save folder's path, so the folder check fails with Not a
    // directory.
    std::ofstream(folder) << "x";

    testing::internal::CaptureStderr();
    f.host.InjectKey(VK_SNAPSHOT, true);
    f.host.InjectKey(VK_SNAPSHOT, false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Screenshot not saved: the save folder " + folder.string() +
                        " has gone since the game started (Not a directory)"),
              std::string::npos)
        << said;
    // The shot is refused, but the press itself still reaches the queue and the game keeps
    // running.
    EXPECT_EQ(f.host.QueueSize(), 1u);
    f.window.Run(1); // the game goes on
    EXPECT_FALSE(f.LogFrom("update").empty());
    EXPECT_TRUE(fs::is_regular_file(folder));
    // Nothing was written, neither at the path nor into the folder moved aside.
    EXPECT_TRUE(fs::is_empty(aside));

    // No name was taken: once the folder is back, the next press takes the first.
    fs::remove(folder);
    fs::rename(aside, folder);
    f.host.InjectKey(VK_SNAPSHOT, true);
    f.host.InjectKey(VK_SNAPSHOT, false);
    // A refused press takes no number, so the counter is still at 0.
    EXPECT_TRUE(fs::is_regular_file(folder / "screenshot000.tga"));
    GetSystemHooks().encodeScreenshot = nullptr;
}

// Both buttons are handled in one frame, so the drag never begins and mouse capture is already
// released.
TEST(Mouse, RightDragWithinOneFrameIsNotSeen)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.Inject(WM_RBUTTONDOWN, 0, MakePointLParam(100, 100));
    f.host.Inject(WM_RBUTTONUP, 0, MakePointLParam(100, 100));
    KeyView v = FrameView(f, KEY_RIGHT_DRAG);
    EXPECT_FALSE(v.down);
    EXPECT_FALSE(f.host.captured);
}

TEST(Mouse, RightDragTracksMovementAndCaptureLoss)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    f.host.Inject(WM_RBUTTONDOWN, 0, MakePointLParam(100, 100));
    KeyView v = FrameView(f, KEY_RIGHT_DRAG);
    EXPECT_TRUE(v.pressed);
    EXPECT_TRUE(f.host.captured);
    // Moving from (100,100) to (130,90) gives a delta of (30,-10); the next frame has no movement
    // and gives (0,0), so the delta covers one frame, not the drag's running total.
    f.host.InjectMouseMove(130, 90);
    f.window.Run(1);
    int32_t dx = 0, dy = 0;
    GetRightDragDelta(dx, dy);
    EXPECT_EQ(dx, 30);
    EXPECT_EQ(dy, -10);
    f.window.Run(1);
    GetRightDragDelta(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // Losing capture ends the drag: the drag key reports released and rightDrag is cleared.
    f.host.Inject(WM_CAPTURECHANGED);
    EXPECT_TRUE(FrameView(f, KEY_RIGHT_DRAG).released);
    EXPECT_FALSE(f.window.rightDrag);
}

TEST(Mouse, PointerRecordsFollowTheLeftButtonOnlyWhileEnabled)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(gPointerInputEnabled);
    f.host.InjectMouseMove(200, 150);
    f.host.Inject(WM_LBUTTONDOWN, 0, MakePointLParam(200, 150));
    // -2 is neither the expected 0 nor any other valid result, so the check proves that update ran
    // and wrote the index.
    int pressed = -2;
    f.game->onUpdate = [&]() { pressed = FirstPointerPressed(); };
    f.window.Run(1);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(GetPointerRecord(0).down, 1);
    EXPECT_EQ(GetPointerRecord(0).x, 200);
    EXPECT_EQ(GetPointerRecord(0).y, 150);
    int32_t sx = 0, sy = 0;
    GetSwipePosition(sx, sy);
    EXPECT_EQ(sx, 200);

    f.host.InjectMouseMove(210, 160);
    f.window.Run(1);
    EXPECT_EQ(GetPointerRecord(0).dx, 10);
    // From (200,150) to (210,160) the swipe delta is (10,10), matching the record's dx.
    GetSwipeDelta(sx, sy);
    EXPECT_EQ(sx, 10);
    EXPECT_EQ(sy, 10);

    // Disabled: presses and moves are ignored, a release still counts.
    gPointerInputEnabled = false;
    f.host.InjectMouseMove(300, 300);
    f.host.Inject(WM_LBUTTONUP, 0, MakePointLParam(300, 300));
    int released = -2;
    f.game->onUpdate = [&]() { released = FirstPointerReleased(); };
    f.window.Run(1);
    // Even while disabled, the release is seen and clears record 0's down flag.
    EXPECT_EQ(released, 0);
    EXPECT_EQ(GetPointerRecord(0).down, 0);
    f.host.Inject(WM_LBUTTONDOWN, 0, MakePointLParam(300, 300));
    f.window.Run(1);
    EXPECT_EQ(GetPointerRecord(0).down, 0);
    GetSwipePosition(sx, sy);
    EXPECT_EQ(sx, 9999999);

    // Outside the virtual screen a press does nothing.
    gPointerInputEnabled = true;
    f.host.InjectMouseMove(-5, 10);
    f.host.Inject(WM_LBUTTONDOWN, 0, MakePointLParam(-5, 10));
    f.window.Run(1);
    EXPECT_EQ(GetPointerRecord(0).down, 0);
}

// An 800x600 virtual screen in a 1000x700 window is centred without scaling, so x = wx - 100 and y
// = wy - 50: (500,350) maps to (400,300) and (0,0) to (-100,-50).
TEST(Mouse, WindowToVirtualMapsCentreToCentre)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start("-screenwidth 800 -screenheight 600"));
    f.window.windowWidth = 1000;
    f.window.windowHeight = 700;
    int32_t x = 0, y = 0;
    WindowToVirtual(f.window, 500, 350, x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    WindowToVirtual(f.window, 0, 0, x, y); // no scaling: pixel for pixel
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -50);
}

TEST(Joystick, DirectionsButtonsAndDeadZone)
{
    cPlatformFixture f;
    // The range 0 to 1000 has its centre at 500 and a half-range of 500, so the dead zone reaches
    // 200 from the centre. A value of 700 lies on the edge and is still centred; 701 counts as
    // right. A y below the centre counts as up.
    f.host.AttachJoystick(0, 1000);
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.window.joystickPresent);
    EXPECT_EQ(f.window.joystickId, 0);

    struct Case
    {
        int32_t x, y;
        bool left, right, up, down;
    } cases[] = {
        {500, 500, false, false, false, false},
        {700, 300, false, false, false, false}, // exactly 0.4 of the half-range
        {701, 299, false, true, true, false},
        {299, 701, true, false, false, true},
        {0, 1000, true, false, false, true},
        {1000, 0, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        f.host.SetJoystick(c.x, c.y, 0);
        f.window.Run(1);
        EXPECT_EQ(IsKeyDown(KEY_JOY_LEFT), c.left) << c.x << "," << c.y;
        EXPECT_EQ(IsKeyDown(KEY_JOY_RIGHT), c.right) << c.x << "," << c.y;
        EXPECT_EQ(IsKeyDown(KEY_JOY_UP), c.up) << c.x << "," << c.y;
        EXPECT_EQ(IsKeyDown(KEY_JOY_DOWN), c.down) << c.x << "," << c.y;
    }

    // Bit 0 is button 1, bit 15 is button 16, and bit 16 maps to no code.
    f.host.SetJoystick(500, 500, 0x18001u); // buttons 1 and 16, and a 17th that has no code
    f.window.Run(1);
    EXPECT_TRUE(IsKeyDown(KEY_JOY_BUTTON_1));
    EXPECT_FALSE(IsKeyDown(KEY_JOY_BUTTON_1 + 1));
    EXPECT_TRUE(IsKeyDown(KEY_JOY_BUTTON_16));
    // Joystick input hides the cursor, as key presses do.
    EXPECT_FALSE(f.host.cursorVisible);

    // A joystick that stops answering leaves its codes as last written.
    f.host.DetachJoystick();
    f.window.Run(1);
    EXPECT_TRUE(IsKeyDown(KEY_JOY_BUTTON_16));
}

TEST(Joystick, AbsentJoystickIsNotPresent)
{
    cPlatformFixture f;
    ASSERT_TRUE(f.Start());
    EXPECT_FALSE(f.window.joystickPresent);
    f.window.Run(1);
    // The joystick codes are contiguous from KEY_JOY_LEFT to KEY_JOY_BUTTON_16, so one loop covers
    // them all.
    for (uint32_t code = KEY_JOY_LEFT; code <= KEY_JOY_BUTTON_16; ++code)
        EXPECT_EQ(InputKeys[code], KEYSTATE_UP);
}

TEST(Joystick, SecondDeviceAnswersWhenTheFirstDoesNot)
{
    cPlatformFixture f;
    // The third argument puts the device at id 1, so detection has to move past id 0 to find it.
    f.host.AttachJoystick(0, 1000, 1);
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.window.joystickPresent);
    EXPECT_EQ(f.window.joystickId, 1);
}

TEST(Joystick, VirtualSdlJoystickDrivesTheInputBlock)
{
    cSdlHost sdl;
    // The real SDL host is installed before the input state is reset; the scripted host only
    // satisfies the window's constructor.
    SetHost(&sdl);
    ResetInputState();
    cScriptedHost unused;
    tvtest::cTestWindow window(unused);
    DetectJoystick(window);
    EXPECT_FALSE(window.joystickPresent); // none attached yet

    // The virtual device has 2 axes, 16 buttons and no hats.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    DetectJoystick(window);
    ASSERT_TRUE(window.joystickPresent);
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    // Axis 0 at its maximum reads as right and axis 1 at its minimum as up; button index 3 maps to
    // KEY_JOY_BUTTON_1 + 3.
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
    PollJoystick(window);
    EXPECT_TRUE(IsKeyDown(KEY_JOY_RIGHT));
    EXPECT_FALSE(IsKeyDown(KEY_JOY_LEFT));
    EXPECT_TRUE(IsKeyDown(KEY_JOY_UP));
    EXPECT_TRUE(IsKeyDown(KEY_JOY_BUTTON_1 + 3));

    SDL_JoystickSetVirtualAxis(stick, 0, 0);
    SDL_JoystickSetVirtualAxis(stick, 1, 0);
    SDL_JoystickSetVirtualButton(stick, 3, SDL_RELEASED);
    PollJoystick(window);
    for (uint32_t code = KEY_JOY_LEFT; code <= KEY_JOY_BUTTON_16; ++code)
        EXPECT_EQ(InputKeys[code], KEYSTATE_UP) << code;

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    // The host is unset because sdl is a local that dies with the test.
    SetHost(nullptr);
}

TEST(Joystick, AxisValueIsSignedAboutTheCentre)
{
    // The value is linear from -1 at min to +1 at max, so 0 in the range 0 to 65535 is -1. When
    // min is not below max the range is degenerate and the result is 0.
    EXPECT_FLOAT_EQ(JoystickAxisValue(-32768, -32768, 32767), -1.0f);
    EXPECT_FLOAT_EQ(JoystickAxisValue(32767, -32768, 32767), 1.0f);
    EXPECT_FLOAT_EQ(JoystickAxisValue(0, 0, 65535), -1.0f);
    EXPECT_EQ(JoystickAxisValue(5, 7, 7), 0.0f); // degenerate range
    EXPECT_EQ(JoystickAxisValue(5, 9, 1), 0.0f);
}

TEST(InputBlockDeathTest, KeyCodeOutOfRangeStopsTheProgram)
{
    // KEY_COUNT is one past the last code, so the table's bounds check stops the program.
    EXPECT_DEATH(KeyDown(KEY_COUNT), "i<asize");
}
