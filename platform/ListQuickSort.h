#pragma once

namespace orbitrelle {

// The platform list's in-place quicksort, step for step, so that items comparing equal leave it
// in the same order: pivot the middle item (a copy, fixed for the pass), scan from both ends,
// exchange, recurse into the left part and loop on the right part. Ranges that start at or
// after limit are not sorted: the sort only ever permutes within the range it works on, so
// positions 0 .. limit - 1 end exactly as with limit = count.
// compare(a, b) returns a negative, zero or positive int.
template <typename Item, typename Compare>
void ListQuickSort(Item* items, int l, int r, int limit, Compare compare) {
    int i;
    do {
        if (l >= limit) return;
        i = l;
        int j = r;
        const Item pivot = items[(l + r) / 2];
        do {
            while (compare(items[i], pivot) < 0) ++i;
            while (compare(items[j], pivot) > 0) --j;
            if (i <= j) {
                const Item t = items[i];
                items[i] = items[j];
                items[j] = t;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) ListQuickSort(items, l, j, limit, compare);
        l = i;
    } while (i < r);
}

}  // namespace orbitrelle
