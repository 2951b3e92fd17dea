#pragma once
// The kinds of node only the game knows, told to the UI inspector: the board's islands (their
// numbers too) and bridges, the message boxes, and the stage buttons listed whole (the image,
// the caption and the icon one button, named by the message it sends); and the page the main
// menu shows.
namespace InspectorKinds {

void Install();
void Uninstall();

}  // namespace InspectorKinds
