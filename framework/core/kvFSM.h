#pragma once
// State-machine mix-in over an enum. The deriving class chooses the initial state (BeginState is
// not called for it) and calls UpdateFSM from its own per-frame update.

template <class T>
class kvFSM {
public:
    explicit kvFSM(T initial) : _state(initial), _previousState(initial) {}
    virtual ~kvFSM() = default;

    virtual void BeginState(T state) { (void)state; }
    virtual void UpdateState(T state, float dt) {
        (void)state;
        (void)dt;
    }
    virtual void EndState(T state) { (void)state; }

    void SetState(T state) {
        if (state == _state) {
            return;
        }
        EndState(_state);
        _previousState = _state;
        _state = state;
        _timeInState = 0.0f;
        BeginState(state);
    }

    void UpdateFSM(float dt) {
        _timeInState += dt;
        UpdateState(_state, dt);
    }

    T GetState() const { return _state; }
    T GetPreviousState() const { return _previousState; }
    float GetTimeInState() const { return _timeInState; }

protected:
    float _timeInState = 0.0f;
    T _state;
    T _previousState;
};
