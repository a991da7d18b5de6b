#pragma once

#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/net/ZVModel.h"
#include "app/net/ZVPageViewModel.h"
#include "discovery/ZVDiscoveryRequest.h"

#include <QJsonArray>
#include <QObject>

#include <memory>
#include <optional>

// A paged list that appends each page's records as they come, repeats included: POST the path with
// {"offset": number}, the records from the reply's list, the next offset from its top-level
// "offset" (0 when absent). Which list of the reply holds the records, and which of the two
// builders makes them, is each list's own.
template <class T> class ZVRecordListViewModel : public QObject, public ZVPageViewModel {
public:
    enum class ListAt { Data, DataData };            // body["data"] or body["data"]["data"]
    enum class Builder { ModelMapping, JSONMapper }; // ZVModel's key mapping or the JSON-to-model mapper

    ZVRecordListViewModel(ListAt listAt, Builder builder, QObject *parent)
        : QObject(parent), m_listAt(listAt), m_builder(builder) {}

    // Nothing before the first page and after each reset.
    const std::optional<QList<std::shared_ptr<T>>> &items() const { return m_items; }
    qsizetype count() const { return m_items ? m_items->size() : 0; }
    std::shared_ptr<T> itemAt(qsizetype i) const {
        return m_items && i >= 0 && i < m_items->size() ? m_items->at(i) : nullptr;
    }

    void reset() override {
        ZVPageViewModel::reset();
        m_items.reset();
    }

    void loadMoreDataWith(Completion completion) override {
        const quint64 sent = generation();
        ZVDiscoveryRequest::post(
            this, path(), QVariantMap{{QStringLiteral("offset"), offset()}}, false,
            [this, sent] { return isCurrentGeneration(sent); },
            [this](const QJsonObject &body) { parse(body); }, std::move(completion));
    }

protected:
    virtual QString path() const = 0;

private:
    void parse(const QJsonObject &body) {
        QJsonValue list = body.value(QStringLiteral("data"));
        if (m_listAt == ListAt::DataData)
            list = list.toObject().value(QStringLiteral("data"));
        if (list.isArray()) {
            if (!m_items)
                m_items.emplace();
            for (const QJsonValue &v : list.toArray()) {
                if (!v.isObject())
                    continue;
                auto record = m_builder == Builder::ModelMapping
                                  ? ZVModel::modelFromDictionary<T>(v.toObject())
                                  : ZVJSONMapper::modelWithJSON<T>(v);
                if (record)
                    m_items->append(record);
            }
        }
        setOffset(ZVConvert::jsonInteger(body.value(QStringLiteral("offset")), true).value_or(0));
    }

    ListAt m_listAt;
    Builder m_builder;
    std::optional<QList<std::shared_ptr<T>>> m_items;
};
