# bash completion for fairlow                                   -*- shell-script -*-
#
# The options and the names of their arguments are read from `fairlow --help`, so an option
# the program gains completes without a change here. An argument completes by its name there:
# QUEUE the CUPS queues (and "default"), DIR and FOLDER a directory, anything else a file; the
# word after the options is the club's data directory.

_fairlow_help_lines() {
    local program=$1
    # The command as typed first (./build/fairlow), else the one on the PATH.
    "$program" --help 2>/dev/null || command fairlow --help 2>/dev/null
}

# Prints "--option ARGUMENT" (or "--option") for each line of the usage text's "Options:".
_fairlow_options() {
    local in_options=""
    _fairlow_help_lines "$1" | while read -r first second third rest; do
        if [[ $first == Options: ]]; then
            in_options=yes
            continue
        fi
        [[ -n $in_options ]] || continue
        [[ -n $first ]] || break
        if [[ $first == -?, ]]; then
            first=$second
            second=$third
        fi
        [[ $first == --* ]] || continue
        if [[ $second =~ ^[A-Z][A-Za-z.]*$ ]]; then
            printf '%s %s\n' "$first" "$second"
        else
            printf '%s\n' "$first"
        fi
    done
}

_fairlow_queues() {
    printf '%s\n' default
    command -v lpstat >/dev/null 2>&1 && LC_ALL=C lpstat -e 2>/dev/null
}

_fairlow_complete_argument() {
    local argument=$1 current=$2
    case $argument in
        QUEUE) mapfile -t COMPREPLY < <(compgen -W "$(_fairlow_queues)" -- "$current") ;;
        DIR | FOLDER) mapfile -t COMPREPLY < <(compgen -d -- "$current") ;;
        *) mapfile -t COMPREPLY < <(compgen -f -- "$current") ;;
    esac
}

_fairlow() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local -A takes=()
    local option argument names=""
    while read -r option argument; do
        takes[$option]=$argument
        names+="$option "
    done < <(_fairlow_options "${COMP_WORDS[0]}")
    COMPREPLY=()

    # --pdf-from IN OUT: both words are files.
    if [[ $previous == --pdf-from ]] ||
        { ((COMP_CWORD >= 3)) && [[ ${COMP_WORDS[COMP_CWORD - 2]} == --pdf-from ]]; }; then
        _fairlow_complete_argument FILE "$current"
        return
    fi
    # "--pdf=x" reaches here as the three words "--pdf", "=" and "x".
    option=$previous
    if [[ $previous == = ]] && ((COMP_CWORD >= 2)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    if [[ -n ${takes[$option]:-} ]]; then
        _fairlow_complete_argument "${takes[$option]}" "$current"
        return
    fi
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$names" -- "$current")
        return
    fi
    _fairlow_complete_argument DIR "$current"
}

complete -o filenames -F _fairlow fairlow
