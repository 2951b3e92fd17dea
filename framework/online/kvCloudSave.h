#pragma once
// Cloud save through a provider. Arrives with the cloud-save work.
#include "framework/core/kvManager.h"

class kvCloudSave : public kvManager {
public:
    kvCloudSave();
    ~kvCloudSave() override;

    static kvCloudSave* Get;
};
