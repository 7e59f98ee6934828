/*
 * Fills a record by running a parser, local to the load, directly over its tables, then answers
 * lookups by item token.
 */
#include "framework/DDFSystem/kDDFSystem_Record.h"

#include "framework/DDFSystem/kDDFSystem_Parser.h"

kDDFRecord::keParseResult kDDFRecord::load(const kString& name, bool withMetaData, kiDDFOwner& owner)
{
    kDDFParser parser;
    m_unspecifiedOrder.clear();
    const keParseResult result =
        parser.parse(name, m_items, withMetaData ? &m_metaData : nullptr, owner, &m_unspecifiedOrder);
    // PARSE_UNSPECIFIED takes this branch too, although it counts as success.
    if (result != PARSE_OK)
        m_errorText = parser.getErrorText();
    m_name = name;
    return result;
}

const kDDFVariant* kDDFRecord::getVariant(const kToken& item) const
{
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->data().value;
}

std::uint32_t kDDFRecord::flagsOf(const kToken& item) const
{
    auto it = m_items.find(item);
    // An absent item has no flags, so the header's three flag queries answer false for it.
    return it == m_items.end() ? 0u : it->data().flags;
}
