/*
 * Builds an authentication context by moving in the prompt texts, which stay fixed afterwards.
 */
#include "AuthContext.h"

namespace KeldrinCore {

AuthContext::AuthContext(QString reason, QString fallbackTitle, QString cancelTitle)
    : m_reason(std::move(reason)), m_fallbackTitle(std::move(fallbackTitle)),
      m_cancelTitle(std::move(cancelTitle))
{
}

}  // namespace KeldrinCore
