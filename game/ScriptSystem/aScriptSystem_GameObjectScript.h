#pragma once
// aGameObjectScript: the native script class every per-object script class
// extends, registered by class name in its own root factory.
// Limitations: only the registration and the binding to its game object
// exist; no script callbacks are subscribed yet.
#include "engine/Foundation/kFoundation_Factory.h"

class kGameObject;

class aGameObjectScript : public kPooledObject
{
    TESSAN_DECLARE_FACTORY()
    virtual ~aGameObjectScript() = default;

    void setSelf(kGameObject* self) { m_self = self; }
    kGameObject* getSelf() const { return m_self; }

private:
    kGameObject* m_self = nullptr;
};

void registerFactory_aGameObjectScript();
