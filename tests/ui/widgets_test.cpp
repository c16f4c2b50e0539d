// Bevels, button groups and the mouse side of a button, on the headless host.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include "hosts/headless/host_headless.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "support/screen_model.h"

namespace {

// The tests draw with the ui_ functions and compare the headless screen, pixel by pixel, with a
// ScreenModel on which the same shapes were painted separately. For a press, hold_at puts the
// button down first, then the test queues later moves, releases or callbacks, and the press call
// works through that queue while it waits. The command, aid and pad groups are shared by the tests
// and keep the place of their first layout, so their first draw must use the same origin in
// whichever test runs first.
class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    ASSERT_TRUE(kit_open_display());
    kit_set_mode(DisplayMode::graphics);
    mouse_reset();
    ASSERT_NE(mouse_present, 0);
    // Colour 3 covers the whole screen; later models and pixel checks count on it as the untouched
    // background.
    kit_set_fill(solid_fill, 3, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    kit_select_font(TextFont::rom_8x16, Backing::see_through);
    kit_set_fill(solid_fill, 7, Backing::opaque);
  }

  // Puts the pointer at (x, y) with the left button held, read by mouse_state as the callers of
  // the press operations do.
  static void hold_at(int x, int y) {
    headless_mouse_move(0, x, y);
    headless_mouse_button(0, true);
    while (headless_script_left() > 0) kit_poll(true);
    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    ASSERT_EQ(mouse_state() & 1, 1);
    ASSERT_EQ(mouse_x, x);
    ASSERT_EQ(mouse_y, y);
  }

  // The first group is two columns by three rows of 60 x 25 buttons, the second one column by four
  // rows of 120 x 25.
  static void draw_panel_groups() {
    ui_group_draw(command_group, 506, 130);
    ui_group_draw(aid_group, 506, 230);
  }
};

constexpr int about_x1 = 506, about_y1 = 130;  // command button 0, 60 x 25

TEST_F(Widgets, BevelRingsOwnTheirCornersAndRestoreTheColour) {
  for (int width = 1; width <= 3; ++width) {
    for (int raised = 0; raised <= 1; ++raised) {
      SCOPED_TRACE(::testing::Message() << "width " << width << " raised " << raised);
      kit_set_fill(solid_fill, 3, Backing::opaque);
      kit_rect(90, 90, 160, 140, RectStyle::filled);
      ScreenModel model;
      // The model copies the screen before the bevel is drawn, and the area compared later reaches
      // 10 pixels beyond it on each side, so stray pixels outside show up too.
      model_from_screen(model);
      model.bevel(100, 100, 150, 130, width, raised != 0);
      kit_set_colour(4);
      ui_draw_bevel({100, 100, 150, 130}, width, raised != 0 ? Bevel::Raised : Bevel::Sunken);
      EXPECT_TRUE(screen_matches(model, 90, 90, 160, 140));
      EXPECT_EQ(kit_colour(), 4);
      // Three corners share the top and left colour and only the bottom right one has the other.
      // Raised gives 15 and 8, sunken swaps them.
      const int light = raised ? 15 : 8, dark = raised ? 8 : 15;
      EXPECT_EQ(px(100, 100), light);
      EXPECT_EQ(px(150, 100), light);
      EXPECT_EQ(px(100, 130), light);
      EXPECT_EQ(px(150, 130), dark);
      // With width 3 the rings cover 100 to 102, so (103, 103) is the first pixel inside.
      EXPECT_EQ(px(100 + width, 100 + width), 3);  // the inside is left alone
    }
  }
}

TEST_F(Widgets, BevelKeepsTheShownPointerShown) {
  mouse_show();
  ui_draw_bevel({10, 10, 20, 20}, 2, Bevel::Raised);
  // Whatever hiding the drawing does must be undone exactly once, or the level would not be back
  // at 1.
  EXPECT_EQ(mouse_pointer_level(), 1);
  EXPECT_TRUE(mouse_pointer_visible());
}

TEST_F(Widgets, GroupsLayOutOnceAndDrawHotLetterLabels) {
  draw_panel_groups();
  EXPECT_EQ(command_group.bounds.x1, 506);
  EXPECT_EQ(command_group.bounds.y1, 130);
  // Both edges are inclusive: 506 + 2 * 60 - 1 = 625 across and 130 + 3 * 25 - 1 = 204 down.
  EXPECT_EQ(command_group.bounds.x2, 625);
  EXPECT_EQ(command_group.bounds.y2, 204);
  EXPECT_EQ(aid_group.bounds.x2, 625);
  EXPECT_EQ(aid_group.bounds.y2, 329);

  // Drawn again elsewhere: it stays where it was first laid out.
  kit_set_fill(solid_fill, 3, Backing::opaque);
  kit_rect(0, 0, 639, 479, RectStyle::filled);
  kit_set_fill(solid_fill, 7, Backing::opaque);
  ui_group_draw(command_group, 10, 10);
  EXPECT_EQ(command_group.bounds.x1, 506);
  EXPECT_EQ(command_group.bounds.y2, 204);

  ScreenModel model;
  // The model covers the full screen, so anything drawn at the refused position (10, 10) would
  // fail the comparison.
  model.rect(0, 0, 639, 479, 3);
  const char* labels[6] = {"About", "Exit", "Best", "New", "Card", "Quiet"};
  for (int i = 0; i < 6; ++i) {
    model.button(506 + 60 * (i % 2), 130 + 25 * (i / 2), 60, 25, labels[i], false);
  }
  EXPECT_TRUE(screen_matches(model));
  EXPECT_EQ(kit_colour(), 15);
}

TEST_F(Widgets, GroupDrawClearsTheLatches) {
  // Set directly, without drawing, so that the group draw alone accounts for the change to 0.
  command_group.latched = 0x20;
  ui_group_draw(command_group, 506, 130);
  EXPECT_EQ(command_group.latched, 0);
}

TEST_F(Widgets, ButtonDrawnDownAndUpLeavesASolidBoardFill) {
  draw_panel_groups();
  for (int down = 1; down >= 0; --down) {
    SCOPED_TRACE(down ? "down" : "up");
    kit_set_fill(11, 9, Backing::opaque);
    ui_group_draw_button(aid_group, 2, down != 0 ? Press::Down : Press::Up);
    ScreenModel model;
    model.button(506, 280, 120, 25, "Sonicdriver", down != 0);
    EXPECT_TRUE(screen_matches(model, 506, 280, 625, 304));
    // No fill is chosen before this rectangle, so it is painted with whatever fill the button draw
    // left behind.
    kit_rect(0, 0, 7, 7, RectStyle::filled);
    EXPECT_EQ(px(0, 0), 3);
    EXPECT_EQ(px(7, 7), 3);
    EXPECT_EQ(kit_colour(), 15);
  }
}

TEST_F(Widgets, ShortLabelsDrawOnlyWhatTheyHave) {
  static const char* const labels[2] = {"X", ""};
  // The -1 in the bounds marks a group not yet laid out, so the first draw places it at (100,
  // 100).
  ButtonGroup g = {{-1, 0, 0, 0}, 2, 1, 40, 20, 0, labels};
  ui_group_draw(g, 100, 100);
  ScreenModel model;
  model.rect(0, 0, 639, 479, 3);
  model.button(100, 100, 40, 20, "X", false);
  model.button(140, 100, 40, 20, "", false);
  EXPECT_TRUE(screen_matches(model));
}

TEST_F(Widgets, LatchSetsTheBitAndDrawsTheButton) {
  draw_panel_groups();
  ui_group_set_latch(command_group, 5, 1);
  // Button 5 is bit 5, 0x20. It sits in column 1, row 2, hence 506 + 60 = 566 and 130 + 50 = 180.
  EXPECT_EQ(command_group.latched, 0x20);
  ScreenModel model;
  model.button(566, 180, 60, 25, "Quiet", true);
  EXPECT_TRUE(screen_matches(model, 566, 180, 625, 204));
  ui_group_set_latch(command_group, 5, 0);
  EXPECT_EQ(command_group.latched, 0);
  model.button(566, 180, 60, 25, "Quiet", false);
  EXPECT_TRUE(screen_matches(model, 566, 180, 625, 204));
}

TEST_F(Widgets, PointerInRectIncludesEveryEdge) {
  const Rect r = {506, 130, 565, 154};
  struct Case {
    int x, y, inside;
  } cases[] = {{506, 130, 1}, {565, 154, 1}, {565, 130, 1}, {506, 154, 1}, {505, 140, 0},
               {566, 140, 0}, {530, 129, 0}, {530, 155, 0}, {-1, -1, 0}};
  for (const Case& c : cases) {
    // The rectangle test reads these two variables, so they can be set without moving the headless
    // mouse.
    mouse_x = c.x;
    mouse_y = c.y;
    EXPECT_EQ(ui_pointer_in_rect(r), c.inside) << c.x << ", " << c.y;
  }
}

TEST_F(Widgets, ReleasingOnAButtonReturnsItsIndexAndLeavesItDown) {
  struct Case {
    // The points sit on both sides of the seams: x 565 is still button 0 and 566 is button 1, y
    // 154 is button 0 and 155 is button 2.
    int x, y, index;
  } cases[] = {{506, 130, 0}, {565, 154, 0}, {566, 130, 1}, {506, 155, 2},
               {625, 204, 5}, {590, 170, 3}, {520, 190, 4}};
  const char* labels[6] = {"About", "Exit", "Best", "New", "Card", "Quiet"};
  draw_panel_groups();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    // The previous case left its button drawn down; this draws the group up again before the next
    // press.
    ui_group_draw(command_group, 506, 130);
    hold_at(c.x, c.y);
    const int cx = 506 + 60 * (c.index % 2), cy = 130 + 25 * (c.index / 2);
    bool drawn_down_while_held = false;
    // The callback runs inside ui_group_press, the only time the held state can be seen, so it
    // must be queued before that call.
    headless_call(20, [&] {
      ScreenModel model;
      model.button(cx, cy, 60, 25, labels[c.index], true);
      drawn_down_while_held = screen_matches(model, cx, cy, cx + 59, cy + 24);
    });
    headless_mouse_button(20, false);
    EXPECT_EQ(ui_group_press(command_group), c.index);
    EXPECT_TRUE(drawn_down_while_held);
    ScreenModel model;
    model.button(cx, cy, 60, 25, labels[c.index], true);
    EXPECT_TRUE(screen_matches(model, cx, cy, cx + 59, cy + 24));
  }
}

TEST_F(Widgets, DraggingOffAButtonRedrawsItUpAtOnce) {
  draw_panel_groups();
  hold_at(540, 145);
  // Row 160 lies in the button below, 155 to 179. It must stay up: a press belongs to the button
  // it began on.
  headless_mouse_move(20, 540, 160);  // onto Best, button still held
  headless_mouse_button(500, false);
  EXPECT_EQ(ui_group_press(command_group), -1);
  EXPECT_EQ(headless_script_left(), 1);  // returned before the release
  ScreenModel model;
  model.button(about_x1, about_y1, 60, 25, "About", false);
  model.button(506, 155, 60, 25, "Best", false);
  EXPECT_TRUE(screen_matches(model, 506, 130, 565, 179));
}

TEST_F(Widgets, QuitRequestCancelsAPress) {
  draw_panel_groups();
  hold_at(540, 145);
  // No release is queued, so only the quit request can end the wait.
  headless_quit(20);
  EXPECT_EQ(ui_group_press(command_group), -1);
  EXPECT_TRUE(kit_quit_requested());
  ScreenModel model;
  model.button(about_x1, about_y1, 60, 25, "About", false);
  EXPECT_TRUE(screen_matches(model, 506, 130, 565, 154));
}

TEST_F(Widgets, LatchedButtonIsNeverRedrawnByAPress) {
  struct Case {
    const char* name;
    bool release_on;
  } cases[] = {{"released on", true}, {"dragged off", false}};
  draw_panel_groups();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_group_set_latch(command_group, 5, 1);
    kit_set_fill(solid_fill, 13, Backing::opaque);
    kit_rect(570, 184, 572, 186, RectStyle::filled);  // a mark a redraw would wipe
    kit_set_fill(solid_fill, 7, Backing::opaque);
    // Taken after the latch and the mark are drawn, so it holds both, and any redraw of the button
    // would differ from it.
    ScreenModel before;
    model_from_screen(before);
    hold_at(600, 190);
    bool unchanged_while_held = false;
    headless_call(20, [&] { unchanged_while_held = screen_matches(before); });
    if (c.release_on) {
      headless_mouse_button(20, false);
    } else {
      headless_mouse_move(20, 600, 300);
      // The press can return as soon as the pointer leaves, with this release still queued. The
      // loop closing the case drains it, so it cannot disturb the next hold.
      headless_mouse_button(20, false);
    }
    EXPECT_EQ(ui_group_press(command_group), c.release_on ? 5 : -1);
    EXPECT_TRUE(unchanged_while_held);
    EXPECT_TRUE(screen_matches(before));
    while (headless_script_left() > 0) kit_poll(true);
  }
}

TEST_F(Widgets, PadPressSinksOnlyTheCellEdge) {
  struct Case {
    const char* name;
    bool release_on;
  } cases[] = {{"released on", true}, {"dragged off", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_group_draw_plain(pad_group, 506, 347);
    EXPECT_EQ(pad_group.bounds.x2, 625);
    EXPECT_EQ(pad_group.bounds.y2, 466);
    // A picture inside every cell, right up to the 1-pixel edge.
    for (int i = 0; i < 9; ++i) {
      const int x1 = 506 + 40 * (i % 3), y1 = 347 + 40 * (i / 3);
      kit_set_fill(solid_fill, i + 1, Backing::opaque);
      // Cells are 40 pixels wide, so x1 + 1 to x1 + 38 leaves the outermost pixel on each side
      // free for the bevel.
      kit_rect(x1 + 1, y1 + 1, x1 + 38, y1 + 38, RectStyle::filled);
    }
    ScreenModel before;
    model_from_screen(before);
    ScreenModel sunk = before;
    // Cell 5 is column 2, row 1: 506 + 80 = 586 and 347 + 40 = 387, ending at 625 and 426.
    sunk.bevel(586, 387, 625, 426, 1, false);  // cell 5, right of the centre

    hold_at(625, 426);
    bool sunk_while_held = false;
    headless_call(20, [&] { sunk_while_held = screen_matches(sunk); });
    if (c.release_on) {
      headless_mouse_button(20, false);
    } else {
      // The hold is on the cell's last pixel, so one step right to 626 is already outside.
      headless_mouse_move(20, 626, 426);
      headless_mouse_button(20, false);
    }
    EXPECT_EQ(ui_group_press_bevel(pad_group), c.release_on ? 5 : -1);
    EXPECT_TRUE(sunk_while_held);
    // The edge comes back up on a release as well, unlike ui_group_press, which leaves the button
    // down.
    EXPECT_TRUE(screen_matches(before));
    while (headless_script_left() > 0) kit_poll(true);
  }
}

TEST_F(Widgets, TrackPointerWithoutAMaskReadsOnce) {
  hold_at(50, 50);
  headless_mouse_button(1000, false);
  // With mask 0 the call only reports whether the pointer is inside, 1 or 0, even though the
  // button is held.
  EXPECT_EQ(ui_track_pointer({40, 40, 60, 60}, 0), 1);
  EXPECT_EQ(ui_track_pointer({0, 0, 10, 10}, 0), 0);
  EXPECT_EQ(headless_script_left(), 1);  // the release was not waited for
}

}  // namespace
