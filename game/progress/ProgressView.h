#pragma once
// A screen that shows the player's progress: told when the progress record changed under it (a
// cloud copy merged in), so that it redraws what it shows.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void OnProgressChanged() = 0;
};
