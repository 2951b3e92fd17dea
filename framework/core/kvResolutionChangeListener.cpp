/*
 * Ties kvUI registration to construction and destruction, so derived classes need no calls.
 */
#include "framework/core/kvResolutionChangeListener.h"

#include "framework/ui/kvUI.h"

kvResolutionChangeListener::kvResolutionChangeListener() { kvUI::_AddListener(this); }

kvResolutionChangeListener::~kvResolutionChangeListener() { kvUI::_RemoveListener(this); }
