#pragma once
// Small math helpers shared by the puzzle model and the UI.
