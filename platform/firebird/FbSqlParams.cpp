/*
 * Hands the text to the shared parameter rewriter in its Firebird dialect and moves the rewritten
 * text and names into an FbParsedSql.
 */
#include "platform/firebird/FbSqlParams.h"

#include "platform/sql/SqlParams.h"

FbParsedSql FbParseParams(const QString &sql)
{
    TSqlParsedParams parsed = SqlRewriteParams(sql, TSqlDialect::Firebird);
    return {std::move(parsed.Text), std::move(parsed.Names)};
}
