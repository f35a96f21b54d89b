#pragma once
// The practice table: one player, no score. Any ball on the cloth can be
// dragged with the mouse to a free place, shots are taken as usual, and
// "again" puts back the layout from before the last shot, so that one
// position can be practised over and over. It is stored and loaded like a
// match; its shot log says that it is a practice table.

namespace pool {

inline constexpr const char* kPracticePlayerName = "练习";
inline constexpr const char* kPracticeRoundLabel = "练习模式";

// The table on screen is a practice table.
bool PracticeTable();

// 练习模式: a fresh rack on a practice table (the menu entry has already asked
// whether a match under way may be given up).
void StartPractice();

// The end of a shot on the practice table, in place of the rules: no points,
// the one player stays at the table, a dropped cue ball waits in hand, and a
// cleared table stays as it is until "again" or a new rack.
void EndPracticeShot();

// The status fields of the practice table.
void ShowPracticeLabels();

// "Again": the layout from before the last shot, kept in the log as a move.
// False when there is no shot to go back to, or not now.
bool CanPracticeAgain();
bool PracticeAgain();

// Whether ball `ball` may lie with its top-left corner at (x, y): wholly on
// the cloth inside the cushions, clear of every pocket, and overlapping no
// other ball on the table.
bool FreePlace(int ball, double x, double y);

// Dragging a ball, in table pixels. GrabBall takes the ball under (x, y) on a
// practice table at rest; DragBallTo shows it following the mouse; DropBall
// puts it down where it is shown if that place is free (kept in the log as a
// placement), otherwise back where it was. CancelBallDrag puts it back.
bool GrabBall(double x, double y);
void DragBallTo(double x, double y);
bool DropBall(double x, double y);
void CancelBallDrag();
bool BallDragUnderWay();

} // namespace pool
