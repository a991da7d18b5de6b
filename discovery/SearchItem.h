#pragma once

#include "app/net/ZVModel.h"
#include "discovery/SearchSingleResultItem.h"

#include <memory>

// One page of search hits, in server order (the block's "list").
class SearchItem : public ZVModel {
    ZV_RECORD(SearchItem)
    ZV_FIELD(QList<std::shared_ptr<SearchSingleResultItem>>, data, setData)
};
