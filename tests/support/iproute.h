#pragma once

#include <QStringList>

// Runs `ip route <arguments>` in this network namespace; true when it
// succeeded. For tests that reshape the test namespace's routes.
bool ipRoute(const QStringList &arguments);

// Runs `ip <arguments>` in this network namespace; true when it succeeded.
bool ipCommand(const QStringList &arguments);
