#pragma once
// The launcher's menu as the screen-wide tests open it: nothing is started, no server answers
// and no password is the administrator's.

#include "launcher/ui/menuwindow.h"
#include "tests/launcher/launcher_fixture.h"

namespace tarn::test {

inline launcher::MenuDeps InertMenuDeps(FakeServiceController& service)
{
    launcher::MenuDeps deps;
    deps.service = &service;
    deps.starter = [](const launcher::Command&) { return true; };
    deps.probe = [](const QString&) { return false; };
    deps.isAdminPassword = [](const QString&) { return false; };
    return deps;
}

}  // namespace tarn::test
