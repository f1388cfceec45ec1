#pragma once

#include "AccountListModel.h"

#include <QtQml/qqml.h>

// Names to QML's tools the types of AppState's properties that do not register themselves.
struct AccountListModelForeign {
    Q_GADGET
    QML_FOREIGN(AccountListModel)
    QML_ANONYMOUS
};
