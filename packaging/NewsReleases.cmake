# SPDX-License-Identifier: GPL-3.0-or-later
#
# NEWS.md is the one account of the releases. From it come the <release>
# elements of the AppStream metainfo and the package's changelog, which
# Debian reads in its own changelog format. A release there is a heading
# "## VERSION (YYYY-MM-DD)" followed by "- " items, each of which may go on
# in lines indented by two spaces; any other "## " heading (Unreleased) and
# its items are left out.

# Markdown's inline code marks go; the text stays.
function(_quelmo_news_plain text out_var)
    string(REPLACE "`" "" text "${text}")
    string(REPLACE "@SEMICOLON@" ";" text "${text}")
    string(REPLACE "@OPEN@" "[" text "${text}")
    string(REPLACE "@CLOSE@" "]" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# "Wed, 16 Dec 2026 00:00:00 +0000" for "2026-12-16" (Zeller's congruence).
function(_quelmo_news_rfc2822 date out_var)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    set(y ${year})
    set(m ${month})
    if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
    set(days Sat Sun Mon Tue Wed Thu Fri)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET days ${weekday} day_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out_var} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Sets `xml_var` to the release elements of `news_file` and `changelog_var`
# to the same releases as a Debian changelog of package `package` signed by
# `maintainer`, newest first; stops the configuration when there is no
# release.
function(quelmo_news_releases news_file package maintainer xml_var changelog_var)
    # Split into lines by hand: list handling would break a line at a ";"
    # and join lines at an unbalanced "[", so those wait behind stand-ins.
    file(READ "${news_file}" text)
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REPLACE "[" "@OPEN@" text "${text}")
    string(REPLACE "]" "@CLOSE@" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    # One more heading at the end closes the last release.
    list(APPEND lines "## ")

    set(xml "")
    set(changelog "")
    set(in_release FALSE)
    set(items_xml "")
    set(items_changelog "")
    set(item_xml "")
    set(item_changelog "")
    set(releases 0)
    foreach(line IN LISTS lines)
        set(ends_item FALSE)
        if(line MATCHES "^## " OR line MATCHES "^- ")
            set(ends_item TRUE)
        endif()
        if(ends_item AND NOT item_xml STREQUAL "")
            _quelmo_news_plain("${item_xml}" plain)
            string(REPLACE "&" "&amp;" plain "${plain}")
            string(REPLACE "<" "&lt;" plain "${plain}")
            string(REPLACE ">" "&gt;" plain "${plain}")
            string(APPEND items_xml "          <li>${plain}</li>\n")
            _quelmo_news_plain("${item_changelog}" plain)
            string(APPEND items_changelog "${plain}\n")
            set(item_xml "")
            set(item_changelog "")
        endif()
        if(line MATCHES "^## ")
            if(in_release)
                if(items_xml STREQUAL "")
                    message(FATAL_ERROR "${news_file}: release ${version} lists no change")
                endif()
                string(APPEND xml
                    "    <release version=\"${version}\" date=\"${date}\" type=\"stable\">\n"
                    "      <description>\n"
                    "        <ul>\n"
                    "${items_xml}"
                    "        </ul>\n"
                    "      </description>\n"
                    "    </release>\n")
                _quelmo_news_rfc2822(${date} stamp)
                if(releases GREATER 0)
                    string(APPEND changelog "\n")
                endif()
                string(APPEND changelog
                    "${package} (${version}) unstable; urgency=medium\n\n"
                    "${items_changelog}\n"
                    " -- ${maintainer}  ${stamp}\n")
                math(EXPR releases "${releases} + 1")
            endif()
            set(items_xml "")
            set(items_changelog "")
            set(in_release FALSE)
            if(line MATCHES "^## ([0-9][0-9A-Za-z.~+]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
                set(in_release TRUE)
                set(version "${CMAKE_MATCH_1}")
                set(date "${CMAKE_MATCH_2}")
            endif()
        elseif(NOT in_release)
            continue()
        elseif(line MATCHES "^- (.*)$")
            set(item_xml "${CMAKE_MATCH_1}")
            set(item_changelog "  * ${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  +(.*)$" AND NOT item_xml STREQUAL "")
            string(APPEND item_xml " ${CMAKE_MATCH_1}")
            string(APPEND item_changelog "\n    ${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(releases EQUAL 0)
        message(FATAL_ERROR "${news_file} has no release heading \"## VERSION (YYYY-MM-DD)\"")
    endif()
    set(${xml_var} "${xml}" PARENT_SCOPE)
    set(${changelog_var} "${changelog}" PARENT_SCOPE)
endfunction()
