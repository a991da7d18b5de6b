/*
 * Hands the record list base the request path made from the category id and the mapping its
 * answers need.
 */
#include "discovery/CategoryViewModel.h"

CategoryViewModel::CategoryViewModel(const QString &categoryId, QObject *parent)
    : ZVRecordListViewModel(ListAt::DataData, Builder::ModelMapping, parent), m_categoryId(categoryId) {
    reset();
}

QString CategoryViewModel::path() const {
    return ZVDiscoveryRequest::pathWithId(QStringLiteral("/api/category"), m_categoryId);
}
