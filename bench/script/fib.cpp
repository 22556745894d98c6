// Recursive Fibonacci with two calls per level; the main block prints fib(30).
int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
{ Print(fib(30)); }
