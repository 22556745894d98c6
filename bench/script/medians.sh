# Prints the median and every figure of each name in a file of "name|seconds"
# lines, names in the order they sort. Sourced by the pair runners:
#   print_medians FILE DECIMALS
print_medians() {
    sort -t'|' -k1,1 -s "$1" | awk -F'|' -v decimals="$2" '
        function flush() {
            if (n == 0) return
            # insertion sort of the n figures for the median
            for (a = 2; a <= n; a++) { v = x[a]; for (b = a - 1; b >= 1 && x[b] > v; b--) x[b + 1] = x[b]; x[b + 1] = v }
            m = n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2
            printf "%-50s median %." decimals "f s  (%s)\n", name, m, all
            n = 0; all = ""
        }
        $1 != name { flush(); name = $1 }
        { x[++n] = $2; all = all (all == "" ? "" : " ") $2 }
        END { flush() }'
}
