function f(x) { return x * 2 + n; }
var o = {k: list.length, s: s.toUpperCase()};
obj.k = o.s + f(3);
JSON.stringify(o)